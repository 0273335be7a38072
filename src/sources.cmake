# The source files of every layer of src/, one list per folder: a new .cpp
# file is built once it is named in its folder's list here. The program's
# build (CMakeLists.txt: one library per layer) and the web player's build
# (cmake/web_player) both read this file. Paths are under src/.

# base/: data and text helpers below every layer (the code page 437 table,
# the PC fonts, time formatting). The fonts' glyphs are generated at build
# time (CMakeLists.txt adds them).
set(TEXTSHOW_BASE_SOURCES
  base/cp437.cpp
  base/fonts.cpp
  base/time_format.cpp)

# frontends/: the files the program and the web player both build ...
set(TEXTSHOW_FRONTENDS_SOURCES
  frontends/dump.cpp
  frontends/end_signal.cpp
  frontends/frontend.cpp
  frontends/frontend_handle.cpp
  frontends/headless.cpp
  frontends/monotonic.cpp
  frontends/page_name.cpp
  frontends/pc_keys.cpp
  frontends/raster.cpp
  frontends/signal_cleanup.cpp
  frontends/wav_writer.cpp
  frontends/web_input.cpp)
# ... the program's own frontends (terminal, window, sound device, export) ...
set(TEXTSHOW_FRONTENDS_NATIVE_SOURCES
  frontends/audio_device.cpp
  frontends/file_watch.cpp
  frontends/sdl_library.cpp
  frontends/shared_libraries.cpp
  frontends/terminal.cpp
  frontends/terminal_colors.cpp
  frontends/terminal_input.cpp
  frontends/terminal_render.cpp
  frontends/window.cpp
  frontends/window_painter.cpp
  frontends/window_scale.cpp
  frontends/window_size.cpp
  frontends/export/cast.cpp
  frontends/export/export.cpp
  frontends/export/format.cpp
  frontends/export/gif.cpp
  frontends/export/h264_repeat.cpp
  frontends/export/html_page.cpp
  frontends/export/output_file.cpp
  frontends/export/pdf.cpp
  frontends/export/pdf_library.cpp
  frontends/export/picture.cpp
  frontends/export/png.cpp
  frontends/export/video.cpp
  frontends/export/video_libraries.cpp
  frontends/export/vp9_repeat.cpp
  frontends/export/yuv_convert.cpp
  frontends/export/zero_pages.cpp)
# ... and the web player's (the page's canvas, input and sound).
set(TEXTSHOW_FRONTENDS_WEB_SOURCES
  frontends/web.cpp)

# console/: the emulated PC.
set(TEXTSHOW_CONSOLE_SOURCES
  console/audio.cpp
  console/bios.cpp
  console/clock.cpp
  console/console.cpp
  console/files.cpp
  console/input.cpp
  console/machine.cpp
  console/random.cpp
  console/regions.cpp
  console/run_line.cpp
  console/screen.cpp
  console/sound_kit.cpp
  console/soundcard.cpp
  console/speaker.cpp
  console/voc.cpp)

# screens/, text/, sound/: the commands' work, side by side.
set(TEXTSHOW_SCREENS_SOURCES
  screens/effect_table.cpp
  screens/library.cpp
  screens/store.cpp
  screens/effects/blinds.cpp
  screens/effects/doors.cpp
  screens/effects/draw.cpp
  screens/effects/random.cpp
  screens/effects/slides.cpp
  screens/effects/wipes.cpp)
set(TEXTSHOW_TEXT_SOURCES
  text/banner.cpp
  text/text_output.cpp
  text/window.cpp)
set(TEXTSHOW_SOUND_SOURCES
  sound/music.cpp
  sound/sbsound.cpp
  sound/sound.cpp)

# engine/: the script's reader and the line loop.
set(TEXTSHOW_ENGINE_SOURCES
  engine/arguments.cpp
  engine/dispatcher.cpp
  engine/flow.cpp
  engine/line_cut.cpp
  engine/numbers.cpp
  engine/script_source.cpp
  engine/show.cpp
  engine/start_label.cpp
  engine/trace.cpp)

# authoring/: the authors' readers and writers that need none of the player
# (the build's asset tool links only these) ...
set(TEXTSHOW_AUTHORING_SOURCES
  authoring/adpcm4.cpp
  authoring/ansi_art.cpp
  authoring/bells.cpp
  authoring/carrier.cpp
  authoring/demo_sources.cpp
  authoring/dos_text.cpp
  authoring/embed_source.cpp
  authoring/library_writer.cpp
  authoring/sauce.cpp
  authoring/screen_file.cpp
  authoring/screen_text.cpp
  authoring/sound_list.cpp
  authoring/starter_show.cpp
  authoring/utf8.cpp
  authoring/voc_writer.cpp)
# ... the ones that use the player's own code (the lint runs the engine's
# reader; pictures and libraries use the screens and the rasterizer) ...
set(TEXTSHOW_AUTHORING_PLAYER_SOURCES
  authoring/ibm_vga_font.cpp
  authoring/library_entries.cpp
  authoring/lint.cpp
  authoring/png_file.cpp
  authoring/screen_formats.cpp
  authoring/screen_picture.cpp)
# ... and the asset tool's entry.
set(TEXTSHOW_ASSET_TOOL_SOURCES
  authoring/assets_tool.cpp)

# app/: the command line and its commands ...
set(TEXTSHOW_APP_SOURCES
  app/cli.cpp
  app/cli_listing.cpp
  app/cli_overview.cpp
  app/cli_parse.cpp
  app/completion.cpp
  app/demo.cpp
  app/export_command.cpp
  app/file_io.cpp
  app/help.cpp
  app/lib_command.cpp
  app/lint_command.cpp
  app/manual.cpp
  app/markdown_blocks.cpp
  app/new_command.cpp
  app/play.cpp
  app/reference.cpp
  app/reference_roff.cpp
  app/reference_text.cpp
  app/screen_command.cpp
  app/show_file.cpp
  app/show_messages.cpp
  app/show_setup.cpp
  app/version.cpp
  app/watch.cpp
  app/web_page.cpp)
# ... the entries of the program and of the manual pages' generator ...
set(TEXTSHOW_MAIN_SOURCES
  app/main.cpp)
set(TEXTSHOW_DOCGEN_SOURCES
  app/docgen_tool.cpp)
# ... and the web player's entry with the show set-up it shares.
set(TEXTSHOW_APP_WEB_SOURCES
  app/web_player.cpp
  app/show_setup.cpp)

foreach(list BASE FRONTENDS FRONTENDS_NATIVE FRONTENDS_WEB CONSOLE SCREENS TEXT SOUND ENGINE
             AUTHORING AUTHORING_PLAYER ASSET_TOOL APP MAIN DOCGEN APP_WEB)
  list(TRANSFORM TEXTSHOW_${list}_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
endforeach()
