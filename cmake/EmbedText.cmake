# Turns text files (GLSL) into C++ string constants at build time, so shaders stay in
# files that editors highlight and validators read, and edits rebuild the plugin.
#   orvan_embed_glsl(target file1 namespace::name1 file2 namespace::name2 ...)
# Each file becomes generated/<file>.h declaring `inline constexpr char name[]`.
set(ORVAN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_text_file.cmake)

function(orvan_embed_glsl target)
  set(args ${ARGN})
  set(generated_dir ${CMAKE_BINARY_DIR}/generated)
  while(args)
    list(POP_FRONT args file symbol)
    set(output ${generated_dir}/${file}.h)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/${file} -DOUTPUT=${output} -DSYMBOL=${symbol}
              -P ${ORVAN_EMBED_SCRIPT}
      DEPENDS ${CMAKE_SOURCE_DIR}/${file} ${ORVAN_EMBED_SCRIPT}
      COMMENT "Embedding ${file}"
      VERBATIM)
    target_sources(${target} PRIVATE ${output})
  endwhile()
  target_include_directories(${target} PUBLIC ${generated_dir})
endfunction()

# A picture the module carries (its thumbnail), from a PAM file in the source tree.
#   orvan_embed_picture(target file namespace::name)
# The file becomes generated/<file>.h declaring nameWidth, nameHeight and nameRgba.
set(ORVAN_EMBED_PICTURE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_picture_file.cmake)

function(orvan_embed_picture target file symbol)
  set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(output ${generated_dir}/${file}.h)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${file} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${ORVAN_EMBED_PICTURE_SCRIPT}
    DEPENDS ${PROJECT_SOURCE_DIR}/${file} ${ORVAN_EMBED_PICTURE_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PUBLIC ${generated_dir})
endfunction()
