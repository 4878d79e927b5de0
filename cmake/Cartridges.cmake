# Test and demo cartridges are 6502 source assembled with ca65/ld65.
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

# tarvel_add_cartridge(NAME SOURCE CONFIG [INCLUDES dir...])
# produces ${CMAKE_BINARY_DIR}/cartridges/NAME.nes and a target cart_NAME.
function(tarvel_add_cartridge name source config)
  set(out_dir ${CMAKE_BINARY_DIR}/cartridges)
  set(obj ${out_dir}/${name}.o)
  set(nes ${out_dir}/${name}.nes)
  get_filename_component(src_dir ${source} DIRECTORY)
  file(GLOB includes ${src_dir}/*.inc ${src_dir}/*.chr)
  add_custom_command(
    OUTPUT ${nes}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CA65} -I ${src_dir} -o ${obj} ${source}
    COMMAND ${LD65} -C ${config} -o ${nes} ${obj}
    DEPENDS ${source} ${config} ${includes}
    COMMENT "Assembling cartridge ${name}"
    VERBATIM)
  add_custom_target(cart_${name} ALL DEPENDS ${nes})
  set_property(GLOBAL APPEND PROPERTY TARVEL_CARTRIDGES ${name})
endfunction()
