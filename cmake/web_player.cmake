# The web player inside textshow: when emscripten is installed, the core is
# built to WebAssembly (cmake/web_player, a build of its own with
# emscripten's toolchain) and the player's files and the page's template are
# embedded in the program, so that `textshow export -o SHOW.html` works from
# the installed program alone. Without emscripten the program says that it
# cannot write pages.
#
# TEXTSHOW_WEB_PLAYER_DIR names a folder holding an already built
# player.js and player.wasm (the sanitizer build takes the normal build's,
# so the player is built once).
set(TEXTSHOW_WEB_PLAYER_DIR "" CACHE PATH "Folder of a built web player (player.js, player.wasm) to embed instead of building one")
option(TEXTSHOW_WEB "Build the web player when emscripten is installed" ON)

set(TEXTSHOW_WEB_PAGE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/page.html ${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/page.js)
set(web_player_dir "")
if(TEXTSHOW_WEB_PLAYER_DIR)
  set(web_player_dir ${TEXTSHOW_WEB_PLAYER_DIR})
elseif(TEXTSHOW_WEB)
  find_program(TEXTSHOW_EMXX em++)
  if(TEXTSHOW_EMXX)
    get_filename_component(emscripten_root ${TEXTSHOW_EMXX} REALPATH)
    get_filename_component(emscripten_root ${emscripten_root} DIRECTORY)
    set(toolchain ${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
    if(NOT EXISTS ${toolchain})
      message(STATUS "textshow: no web player (emscripten's ${toolchain} is missing)")
    else()
      include(ExternalProject)
      set(web_player_dir ${CMAKE_CURRENT_BINARY_DIR}/web-player)
      # Debian's emscripten needs its node modules, which the node on PATH
      # does not see by itself.
      set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
      ExternalProject_Add(textshow_web_player
        SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_player
        BINARY_DIR ${web_player_dir}
        CONFIGURE_COMMAND ${web_env} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G "Unix Makefiles"
          -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=MinSizeRel
          -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
          -DTEXTSHOW_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DTEXTSHOW_GENERATED=${TEXTSHOW_GENERATED}
          -DTEXTSHOW_VERSION=${PROJECT_VERSION} -DTEXTSHOW_WERROR=${TEXTSHOW_WERROR}
        BUILD_COMMAND ${web_env} $(MAKE) -C <BINARY_DIR> player
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${web_player_dir}/player.js ${web_player_dir}/player.wasm
        DEPENDS textshow_fonts)
    endif()
  else()
    message(STATUS "textshow: no web player (emscripten's em++ is not installed)")
  endif()
endif()

set(web_inputs ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_web_player.cmake)
if(web_player_dir)
  list(APPEND web_inputs ${web_player_dir}/player.js ${web_player_dir}/player.wasm ${TEXTSHOW_WEB_PAGE_FILES})
endif()
add_custom_command(
  OUTPUT ${TEXTSHOW_GENERATED}/WebPlayerFiles.cpp
  COMMAND ${CMAKE_COMMAND} -DPLAYER_DIR=${web_player_dir} -DPAGE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web
          -DOUTPUT=${TEXTSHOW_GENERATED}/WebPlayerFiles.cpp -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_web_player.cmake
  DEPENDS ${web_inputs}
  COMMENT "Embedding the web player"
  VERBATIM)
