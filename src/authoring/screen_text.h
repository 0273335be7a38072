// The readable text form of a text-mode screen (or of a rectangle of one,
// for a library entry), its reader and its writer. docs/screen-text.md
// describes the form for authors.
//
// The form, line by line (lines end with LF or CR LF):
//
//   ' comment lines and blank lines are allowed before @text
//   @legend
//   b 1F  white on blue      a legend letter, its attribute in two hex
//   y 1E  yellow on blue     digits, then anything as a note
//   @rect 5,20,11,60         optional: top,left,bottom,right; the default
//                            is the whole screen, 1,1,25,80
//   @text
//   ...                      exactly one line per row of the rectangle, in
//                            UTF-8: each character is the code page 437
//                            glyph it looks like (box lines, blocks,
//                            bullets, accented letters); a line shorter
//                            than the rectangle is padded with blanks
//   @colours
//   ...                      one line per row again: one legend letter per
//                            cell; a shorter line goes on with its last
//                            letter, so "b" alone paints a whole row
//
// Legend letters are printable ASCII characters other than the blank;
// attributes are the PC's: bits 0-3 foreground, 4-6 background, 7 blink.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "authoring/screen_art.h"

namespace textshow {

// Reads a screen source. On a fault it returns nothing and puts a message
// naming the line ("line 12: ...") into error.
std::optional<ScreenArt> ParseScreenText(std::string_view source, std::string& error);

// The text form of the art: a legend of the attributes in the order they
// first appear (letters a-z, A-Z, 0-9, then signs; each with a note such as
// "yellow on blue"; never @ or '), @rect unless the art is the whole screen, the text
// rows without their trailing blanks, and the colour rows without the
// repeats of their last letter. Character 0 is written as a blank, which
// reads back as 20h; nulCells says how many there were. Nothing when the
// art has more attributes than there are legend letters (92).
std::optional<std::string> WriteScreenText(const ScreenArt& art, int& nulCells);

}  // namespace textshow
