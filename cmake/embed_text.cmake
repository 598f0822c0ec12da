# Turns a text file into a C++ include file holding its bytes, for text the
# program carries inside it (the help topics). Run as
#   cmake -DINPUT=file -DOUTPUT=file.inc -DNAME=identifier -P embed_text.cmake
# The include file defines `inline constexpr unsigned char NAME[]` (the bytes
# and a final 0) and `NAME_size` (the bytes without it).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the file readable for a compiler error message.
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
set(content "// Generated from ${INPUT}; do not edit.\n")
string(APPEND content "inline constexpr unsigned char ${NAME}[] = {\n${bytes}0x00};\n")
string(APPEND content "inline constexpr unsigned long ${NAME}_size = ${size};\n")
# Written only when it changed, so that an unchanged text rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
