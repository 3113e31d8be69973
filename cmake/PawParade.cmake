# Libraries that hold registered components must reach every executable whole: nothing refers to
# a component's registration, so the linker would otherwise drop it. CMake refuses to see one
# library linked both whole and plain in one executable, so such a library is always linked
# through this function, by libraries and executables alike.
function(pawparade_link_components target scope)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
