# cmake -DINPUT=file -DOUTPUT=header -DSYMBOL=ns::name -P embed_text_file.cmake
file(READ ${INPUT} text)
string(REGEX MATCH "^(.*)::([^:]+)$" _ ${SYMBOL})
set(namespace ${CMAKE_MATCH_1})
set(name ${CMAKE_MATCH_2})
if(text MATCHES "\\)orvan_text\"")
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; edit that file instead.\n#pragma once\n\nnamespace ${namespace} {\ninline constexpr char ${name}[] = R\"orvan_text(${text})orvan_text\";\n}\n")
