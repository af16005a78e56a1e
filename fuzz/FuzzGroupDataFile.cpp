// Reads a group data file made of the fuzz input. What it accepts must fit the capacities, and saving
// what was read and reading it back must give the same group.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/AnalysisState.h"
#include "files/GroupDataFile.h"
#include "files/UnitPC1.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const CipherKey key;

    const std::vector<std::string> contents = fuzz::FileContentsOfInput(data, size, 1);
    if (contents.empty()) {
        return 0;
    }
    fuzz::EmptyScratchFolder();
    const std::filesystem::path file = fuzz::ScratchFolder() / "G7.cry";
    fuzz::WriteFile(file, contents.front());

    LineBuffer buffer;
    GroupDataContents read;
    if (!ReadGroupDataFile(buffer, file, key, read)) {
        fuzz::Require(!read.n.has_value(), "a refused file has no object count");
        return 0;
    }
    fuzz::Require(read.m && read.n, "an accepted file has both counts");
    fuzz::Require(*read.m >= 0 && *read.m <= MaxExperts && *read.n >= 0 && *read.n <= MaxObjects,
                  "the counts fit the state");
    fuzz::Require(read.rows.size() == static_cast<std::size_t>(*read.m), "m rows");
    fuzz::Require(read.objectNames.size() == static_cast<std::size_t>(*read.n), "n object names");
    fuzz::Require(GroupCodeOfDataFile(file) == "G7", "the group code is the file's name");

    const std::filesystem::path copy = fuzz::ScratchFolder() / "copy.cry";
    const Status saved = SaveGroupDataFile(buffer, copy, key, read.rows, read.objectNames);
    if (!saved) {
        // Only a text too long for one encipher call is refused; nothing may be left behind then.
        fuzz::Require(!std::filesystem::exists(copy), "a refused save writes nothing");
        return 0;
    }
    const std::size_t letters = std::filesystem::file_size(copy);
    fuzz::Require(letters % 2 == 0 && letters / 2 <= Pc1MaxEncipherBytes, "two letters per plain byte");
    GroupDataContents again;
    fuzz::Require(ReadGroupDataFile(buffer, copy, key, again).ok(), "a saved group reads back");
    fuzz::Require(again.m == read.m && again.n == read.n, "the counts survive");
    fuzz::Require(again.rows == read.rows, "the rows survive");
    fuzz::Require(again.objectNames == read.objectNames, "the object names survive");
    return 0;
}
