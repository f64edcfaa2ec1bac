# cmake -DINPUT=picture.pam -DOUTPUT=header -DSYMBOL=ns::name -P embed_picture_file.cmake
# A PAM picture (RGB_ALPHA, 8 bits a sample, rows from the top) becomes a header with
# its size and its pixels: nameWidth, nameHeight and nameRgba.
file(READ ${INPUT} head LIMIT 256)
string(FIND "${head}" "ENDHDR\n" header_end)
if(header_end LESS 0 OR NOT head MATCHES "^P7\n")
  message(FATAL_ERROR "${INPUT} is not a PAM picture")
endif()
string(SUBSTRING "${head}" 0 ${header_end} header)
foreach(field WIDTH HEIGHT DEPTH MAXVAL)
  if(NOT header MATCHES "\n${field} ([0-9]+)\n")
    message(FATAL_ERROR "${INPUT}: no ${field} in its header")
  endif()
  set(${field} ${CMAKE_MATCH_1})
endforeach()
if(NOT DEPTH EQUAL 4 OR NOT MAXVAL EQUAL 255 OR NOT header MATCHES "\nTUPLTYPE RGB_ALPHA")
  message(FATAL_ERROR "${INPUT}: not RGBA with 8 bits a sample")
endif()
math(EXPR offset "${header_end} + 7")
math(EXPR size "${WIDTH} * ${HEIGHT} * 4")
file(READ ${INPUT} hex OFFSET ${offset} HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR read_size "${hex_length} / 2")
if(NOT read_size EQUAL size)
  message(FATAL_ERROR "${INPUT}: ${read_size} bytes of pixels, ${WIDTH}x${HEIGHT} needs ${size}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
string(REGEX MATCH "^(.*)::([^:]+)$" _ ${SYMBOL})
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; make that file again instead.\n#pragma once\n\n"
  "namespace ${CMAKE_MATCH_1} {\n"
  "inline constexpr unsigned ${CMAKE_MATCH_2}Width = ${WIDTH};\n"
  "inline constexpr unsigned ${CMAKE_MATCH_2}Height = ${HEIGHT};\n"
  "inline constexpr unsigned char ${CMAKE_MATCH_2}Rgba[] = {\n${bytes}};\n}\n")
