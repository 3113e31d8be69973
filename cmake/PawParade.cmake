# The project's libraries are shared, and every program keeps every library it names
# (--no-as-needed, set in the top CMakeLists.txt): libraries that hold registered components
# are often not referred to by code at all (a scene file names the components), and a static
# archive, or a library dropped as unneeded, would lose their registrations.
#
# Linking a library of components goes through this function, so that this reason stays written
# in one place.
function(pawparade_link_components target scope)
  target_link_libraries(${target} ${scope} ${ARGN})
endfunction()
