# Run by cpack once the files are staged: drops the compilers' .comment and .note sections from the
# programs, as Debian's own packaging tools do. The section is only the compiler's version text.
find_program(ZEVO_OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program IN LISTS staged)
    execute_process(COMMAND ${ZEVO_OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
