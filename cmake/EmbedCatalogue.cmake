# cmake -DINPUT=zevo-pair.mo -DOUTPUT=MessagesCatalogue.inc -P EmbedCatalogue.cmake
# Writes the compiled catalogue (msgfmt's sorted table of messages and translations) as the bytes of a
# C++ array, for programs built where gettext is missing: core/Messages.cpp looks messages up in it.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# Lines of 32 bytes keep the file readable in a diff and cheap for the compiler.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from po/ru.po by cmake/EmbedCatalogue.cmake; do not edit.\n"
    "alignas(4) constexpr unsigned char kCatalogue[${size}] = {\n${bytes}\n};\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
