# pkg_check_modules(IMPORTED_TARGET) moves a package's "-isystem dir" flags into its include
# directories only on the configure that first asks pkg-config; later configures build the
# target from the cached flags, where the directory is a compile option. The compile lines then
# change and every file that sees the package is rebuilt. This target comes out the same on
# every configure.

# vellimor_pkg_target(<name> <module>...): the imported target pkg::<name>, made once and seen
# from every folder.
function(vellimor_pkg_target name)
    if(TARGET pkg::${name})
        return()
    endif()
    set(prefix VELLIMOR_PKG_${name})
    pkg_check_modules(${prefix} REQUIRED ${ARGN})

    set(includes ${${prefix}_INCLUDE_DIRS})
    set(options "")
    set(next_is_include FALSE)
    foreach(flag IN LISTS ${prefix}_CFLAGS_OTHER)
        if(next_is_include)
            list(APPEND includes "${flag}")
            set(next_is_include FALSE)
        elseif(flag STREQUAL "-isystem")
            set(next_is_include TRUE)
        elseif(flag MATCHES "^-isystem(.+)$")
            list(APPEND includes "${CMAKE_MATCH_1}")
        else()
            list(APPEND options "${flag}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES includes)

    add_library(pkg::${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(pkg::${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${includes}"
        INTERFACE_COMPILE_OPTIONS "${options}"
        INTERFACE_LINK_LIBRARIES "${${prefix}_LINK_LIBRARIES}"
        INTERFACE_LINK_OPTIONS "${${prefix}_LDFLAGS_OTHER}")
endfunction()
