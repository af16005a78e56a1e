# cmake -DSOURCE_DIR=... -DXGETTEXT=... [-DMSGMERGE=...] [-DPOT=file] -P UpdateCatalogue.cmake
# Extracts every Tr, TrN and TrMark message of the programs' sources into POT (po/zevo-pair.pot by
# default); with MSGMERGE, merges them into po/ru.po as well. No message is a printf format, whatever
# "%" it holds. The files name where a message is used but not the line, so that the catalogue changes
# only when the messages do.
if(NOT POT)
    set(POT ${SOURCE_DIR}/po/zevo-pair.pot)
endif()
if(NOT VERSION)
    set(VERSION 0)
endif()
set(sources)
foreach(layer core measures files statistics analysis charts web render cli ui)
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
    list(APPEND sources ${found})
endforeach()
list(SORT sources)
execute_process(
    COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword= --keyword=Tr:1 --keyword=TrN:1,2 --keyword=TrMark:1
            --flag=Tr:1:no-c-format --flag=TrN:1:no-c-format --flag=TrN:2:no-c-format --flag=TrMark:1:no-c-format
            --add-comments=TRANSLATORS: --sort-by-file --package-name=zevo-pair --package-version=${VERSION}
            --msgid-bugs-address=zevo-pair --no-wrap --add-location=file --output=${POT} ${sources}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "xgettext failed")
endif()
# The creation date would change the file at every extraction.
file(READ ${POT} text)
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\\\\n\"\n" "" text "${text}")
file(WRITE ${POT} "${text}")
if(MSGMERGE)
    execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --sort-by-file --add-location=file
                            --no-wrap ${SOURCE_DIR}/po/ru.po ${POT}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "msgmerge failed")
    endif()
endif()
