# Modules of the system register their reflected types from static initialisers, which a linker drops
# from a static archive when nothing references them. Linking such a module whole keeps them.
function(corv_link_module_whole target visibility module)
  target_link_libraries(${target} ${visibility} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${module}>")
endfunction()

# One engine-stand-in or system module: sources under Private/, headers under Public/.
function(corv_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Private/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Public
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Private)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
