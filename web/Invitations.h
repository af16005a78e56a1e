#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Result.h"

namespace zevo {

// The file of a group folder that holds its experts' invitations and the answers given so far. Group
// opening reads only "*Pair.cry" files, so it never takes this one for an answer file.
inline constexpr const char* InvitationsFileName = "invitations.json";

// One expert's invitation: the questions in the order asked (from the seed, as the desktop
// questionnaire draws them) and one answer per question, as shown: 'L' the left object, 'R' the right
// one, '=' "равноценны" (in a group that allows it), '-' not yet answered.
struct Invitation {
    std::string expert;
    int32_t code = 1;
    std::string token;
    uint32_t seed = 0;
    std::vector<std::string> objects;
    std::string answers;
    bool finished = false;

    int32_t Answered() const;
};

// What a change to the invitations came to: an HTTP status and, when refused, the message.
struct StoreOutcome {
    int status = 200;
    std::string message;

    bool ok() const { return status < 300; }
};

// Every group's invitations, kept in memory and written to the group's invitations.json (whole or not
// at all) before a change is confirmed, so that a server killed at any moment loses nothing confirmed.
// Safe to use from many threads at once.
class InvitationStore {
public:
    explicit InvitationStore(std::filesystem::path groupsFolder) : groupsFolder_(std::move(groupsFolder)) {}

    // Reads the invitations.json of every group folder. A file that cannot be read is left as it is;
    // its group takes no new invitations (the message is returned for the log).
    std::vector<std::string> LoadAll();

    // A new invitation for `expert` in group `code`, whose folder exists and whose objects are given.
    // Refused (409) when the group has no room for another expert or the name is taken. The group's
    // experts are its answer files and the invitations still open whose expert has none yet (a reopened
    // one has its file already); `hasAnswerFile` tells whether an expert of that name has one.
    StoreOutcome Invite(const std::string& groupCode, Invitation invitation, int32_t answerFiles,
                        const std::function<bool(const std::string& expert)>& hasAnswerFile);
    std::vector<Invitation> OfGroup(const std::string& groupCode);
    // The invitation of `token` and its group code.
    std::optional<std::pair<std::string, Invitation>> Find(const std::string& token);
    StoreOutcome Remove(const std::string& groupCode, const std::string& token);
    StoreOutcome Reopen(const std::string& groupCode, const std::string& token);
    // The group code of the invitation of `token`, if there is one.
    std::optional<std::string> GroupOfToken(const std::string& token) { return GroupCodeOf(token); }
    // Keeps `choice` ('L', 'R' or '=') as the answer to question `index`.
    StoreOutcome Answer(const std::string& token, std::size_t index, char choice);
    // Marks the invitation finished once `write` (which writes the answer file) succeeds.
    StoreOutcome
    Finish(const std::string& token,
           const std::function<StoreOutcome(const std::string& groupCode, const Invitation&)>& write);

private:
    // One group's invitations, changed and written under the group's own lock, so that the experts of
    // different groups do not wait for each other's writes.
    struct Group {
        std::mutex mutex;
        std::vector<Invitation> invitations;
    };

    std::filesystem::path FileOf(const std::string& groupCode) const;
    Group& GroupOf(const std::string& groupCode);
    std::optional<std::string> GroupCodeOf(const std::string& token);
    void SetToken(const std::string& token, const std::optional<std::string>& groupCode);
    StoreOutcome Save(const std::string& groupCode, const Group& group);

    std::filesystem::path groupsFolder_;
    // Guards the map of groups (not their content), the tokens and the unreadable groups. Taken after a
    // group's lock, never before it.
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Group>> groups_;
    std::map<std::string, std::string> tokens_; // an invitation's token: its group
    std::set<std::string> unreadable_;          // groups whose file could not be read: never overwritten
};

} // namespace zevo
