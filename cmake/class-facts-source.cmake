# The class facts the compilable output knows the component library by, compiled into `target`:
# a source made from facts/class-facts.txt (under `root`) by embed-class-facts.cmake.
function(quarlin_add_class_facts target root)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/generated/class_facts_data.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DFACTS=${root}/facts/class-facts.txt -DOUT=${source}
            -P ${root}/cmake/embed-class-facts.cmake
    DEPENDS ${root}/facts/class-facts.txt ${root}/cmake/embed-class-facts.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
