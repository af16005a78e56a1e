/*
 * Keeps the experts' invitations in memory and in one JSON file per group folder. A call that
 * brings only a token first finds the group's code in tokens_, then searches that group's list for
 * the invitation. The store's mutex_ guards the maps and is held briefly; each group's own mutex
 * guards its list and the writing of its file. A thread may take mutex_ while it holds a group's
 * mutex, never the other way round, or two threads could block each other. Changes are made in
 * memory, saved, and undone if saving fails. LoadAll has to run first, or tokens from earlier runs
 * are unknown.
 */
#include "web/Invitations.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/Messages.h"
#include "files/FileIO.h"
#include "files/QuestionOrder.h"
#include "web/Tokens.h"

namespace zevo {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// 8 times 1,048,576, that is 8,388,608 bytes, the limit given to ReadWholeFile.
constexpr std::size_t MaxInvitationsFileBytes = 8u << 20;
// Answer files and open invitations count together towards this limit.
constexpr int32_t MaxExpertsOfGroup = 15;

// FromJson reads these same field names and refuses the whole file if one is missing, so a change
// here needs one there.
json ToJson(const std::vector<Invitation>& invitations) {
    json list = json::array();
    for (const Invitation& invitation : invitations) {
        list.push_back({{"expert", invitation.expert},
                        {"code", invitation.code},
                        {"token", invitation.token},
                        {"seed", invitation.seed},
                        {"objects", invitation.objects},
                        {"answers", invitation.answers},
                        {"finished", invitation.finished}});
    }
    return json{{"invitations", list}};
}

// The invitations of a file as written by ToJson; anything else is refused rather than half read.
Result<std::vector<Invitation>> FromJson(const std::string& text) {
    const json document = json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("invitations") || !document["invitations"].is_array()) {
        return Error{"no list of invitations"};
    }
    std::vector<Invitation> invitations;
    for (const json& item : document["invitations"]) {
        Invitation invitation;
        // at throws for a missing field and get for a wrong type; both are json::exception and
        // become an ordinary error.
        try {
            invitation.expert = item.at("expert").get<std::string>();
            invitation.code = item.at("code").get<int32_t>();
            invitation.token = item.at("token").get<std::string>();
            invitation.seed = item.at("seed").get<uint32_t>();
            invitation.objects = item.at("objects").get<std::vector<std::string>>();
            invitation.answers = item.at("answers").get<std::string>();
            invitation.finished = item.at("finished").get<bool>();
        } catch (const json::exception& error) {
            return Error{error.what()};
        }
        const auto n = static_cast<int32_t>(invitation.objects.size());
        // The number of objects is tested first, so PairCount is asked only for 2 to 15. The
        // answers need one character per pair, with '-' for a question still open. One bad
        // invitation refuses the whole file.
        if (n < 2 || n > 15 || invitation.seed > MaxFormSeed ||
            invitation.answers.size() != static_cast<std::size_t>(PairCount(n)) ||
            invitation.answers.find_first_not_of("LR=-") != std::string::npos) {
            return Error{"an invitation of " + invitation.expert + " does not fit its objects"};
        }
        invitations.push_back(std::move(invitation));
    }
    return invitations;
}

} // namespace

int32_t Invitation::Answered() const {
    // "LR-=" has four characters and one '-', so three are answered.
    return static_cast<int32_t>(answers.size() - static_cast<std::size_t>(std::ranges::count(answers, '-')));
}

fs::path InvitationStore::FileOf(const std::string& groupCode) const {
    return groupsFolder_ / PathFromUtf8(groupCode) / InvitationsFileName;
}

InvitationStore::Group& InvitationStore::GroupOf(const std::string& groupCode) {
    std::lock_guard lock(mutex_);
    // The map holds pointers, so a Group stays at its address when others are added, and the
    // reference remains good after mutex_ is released.
    std::unique_ptr<Group>& group = groups_[groupCode];
    if (!group) {
        group = std::make_unique<Group>();
    }
    return *group;
}

std::optional<std::string> InvitationStore::GroupCodeOf(const std::string& token) {
    // Every token is compared, each in constant time, so that the time taken says nothing about how
    // much of a guess was right.
    std::lock_guard lock(mutex_);
    const std::string* found = nullptr;
    for (const auto& [known, code] : tokens_) {
        if (TokensEqual(token, known)) {
            found = &code;
        }
    }
    // found points into tokens_, so the code is copied out while the lock is still held.
    return found ? std::optional(*found) : std::nullopt;
}

void InvitationStore::SetToken(const std::string& token, const std::optional<std::string>& groupCode) {
    std::lock_guard lock(mutex_);
    if (groupCode) {
        tokens_[token] = *groupCode;
    } else {
        tokens_.erase(token);
    }
}

std::vector<std::string> InvitationStore::LoadAll() {
    std::vector<std::string> problems;
    Result<std::vector<fs::path>> names = ListFolder(groupsFolder_);
    // Without a folder that can be listed there is nothing to load, which is not reported as a
    // problem.
    if (!names) {
        return problems;
    }
    for (const fs::path& name : names.value()) {
        const fs::path file = groupsFolder_ / name / InvitationsFileName;
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(groupsFolder_ / name, error)) ||
            !fs::exists(fs::symlink_status(file, error))) {
            continue;
        }
        const std::string code = PathUtf8(name);
        Result<std::string> text = ReadWholeFile(file, MaxInvitationsFileBytes);
        Result<std::vector<Invitation>> invitations =
            text ? FromJson(text.value()) : Result<std::vector<Invitation>>(text.error());
        if (!invitations) {
            std::lock_guard lock(mutex_);
            // Invite refuses a group in this set; otherwise its next save would replace the file
            // that could not be read.
            unreadable_.insert(code);
            problems.push_back(Tr("{0} is not read and stays as it is: {1}", DisplayPath(file),
                                  invitations.error().message));
            continue;
        }
        Group& group = GroupOf(code);
        std::lock_guard lock(group.mutex);
        group.invitations = std::move(invitations).value();
        for (const Invitation& invitation : group.invitations) {
            // Tokens are kept only in the file and in tokens_, so this is what makes invitations
            // work again after a restart.
            SetToken(invitation.token, code);
        }
    }
    return problems;
}

// The caller holds the group's mutex, so the list cannot change while it is written. The whole
// list is written each time.
StoreOutcome InvitationStore::Save(const std::string& groupCode, const Group& group) {
    if (Status written = WriteFileAtomically(FileOf(groupCode), ToJson(group.invitations).dump(1) + "\n");
        !written) {
        return {500, written.error().message};
    }
    return {};
}

StoreOutcome InvitationStore::Invite(const std::string& groupCode, Invitation invitation, int32_t answerFiles,
                                     const std::function<bool(const std::string& expert)>& hasAnswerFile) {
    {
        // The block releases mutex_ before GroupOf takes it again; one thread must not lock it
        // twice.
        std::lock_guard lock(mutex_);
        if (unreadable_.contains(groupCode)) {
            return {500, Tr("{0} could not be read; it is left as it is.", DisplayPath(FileOf(groupCode)))};
        }
    }
    Group& group = GroupOf(groupCode);
    std::lock_guard lock(group.mutex);
    std::vector<Invitation>& invitations = group.invitations;
    const auto sameName = [&](const Invitation& other) { return other.expert == invitation.expert; };
    // Asked under the group's lock, so two invitations for the same name cannot both pass. Names
    // are compared exactly.
    if (hasAnswerFile(invitation.expert) || std::ranges::any_of(invitations, sameName)) {
        return {409, Tr("the group already has an expert named \"{0}\"", invitation.expert)};
    }
    // An expert who has an answer file is already in answerFiles, so only the others are added.
    // With 12 files, 2 pending make 14 and one more fits; 3 make 15 and it is refused.
    const auto pending = std::ranges::count_if(invitations, [&](const Invitation& other) {
        return !other.finished && !hasAnswerFile(other.expert);
    });
    if (answerFiles + pending >= MaxExpertsOfGroup) {
        return {409, Tr("the group already has {0} experts, the most it can hold", MaxExpertsOfGroup)};
    }
    // Copied first, because the move below leaves invitation without a usable token.
    const std::string token = invitation.token;
    invitations.push_back(std::move(invitation));
    if (StoreOutcome saved = Save(groupCode, group); !saved.ok()) {
        invitations.pop_back();
        return saved;
    }
    // The token becomes known only after the save, so no expert can start on an invitation that
    // was not stored.
    SetToken(token, groupCode);
    return {201, {}};
}

std::vector<Invitation> InvitationStore::OfGroup(const std::string& groupCode) {
    Group& group = GroupOf(groupCode);
    std::lock_guard lock(group.mutex);
    // A copy, which the caller can read without the lock.
    return group.invitations;
}

std::optional<std::pair<std::string, Invitation>> InvitationStore::Find(const std::string& token) {
    const std::optional<std::string> code = GroupCodeOf(token);
    if (!code) {
        return std::nullopt;
    }
    Group& group = GroupOf(*code);
    std::lock_guard lock(group.mutex);
    const auto at = std::ranges::find(group.invitations, token, &Invitation::token);
    // The invitation may have been removed between the token lookup and the group's lock, so the
    // second search can fail.
    if (at == group.invitations.end()) {
        return std::nullopt;
    }
    return std::pair{*code, *at};
}

StoreOutcome InvitationStore::Remove(const std::string& groupCode, const std::string& token) {
    Group& group = GroupOf(groupCode);
    std::lock_guard lock(group.mutex);
    auto& invitations = group.invitations;
    const auto at = std::ranges::find(invitations, token, &Invitation::token);
    if (at == invitations.end()) {
        return {404, Tr("no such invitation")};
    }
    // erase makes the iterator invalid, so the invitation and its position are kept to put it back
    // in the same place if the save fails.
    const Invitation removed = *at;
    const auto position = at - invitations.begin();
    invitations.erase(at);
    if (StoreOutcome saved = Save(groupCode, group); !saved.ok()) {
        invitations.insert(invitations.begin() + position, removed);
        return saved;
    }
    // Dropped only after the save: if that fails, the invitation is back in the list and its token
    // still works.
    SetToken(token, std::nullopt);
    return {204, {}};
}

StoreOutcome InvitationStore::Reopen(const std::string& groupCode, const std::string& token) {
    Group& group = GroupOf(groupCode);
    std::lock_guard lock(group.mutex);
    const auto at = std::ranges::find(group.invitations, token, &Invitation::token);
    if (at == group.invitations.end()) {
        return {404, Tr("no such invitation")};
    }
    const bool before = at->finished;
    // Only the flag changes. The answers stay, so the expert goes on from them and can finish
    // again.
    at->finished = false;
    if (StoreOutcome saved = Save(groupCode, group); !saved.ok()) {
        at->finished = before;
        return saved;
    }
    return {204, {}};
}

// choice must be 'L', 'R', '=' or '-', since FromJson refuses a file that holds any other
// character.
StoreOutcome InvitationStore::Answer(const std::string& token, std::size_t index, char choice) {
    const std::optional<std::string> code = GroupCodeOf(token);
    if (!code) {
        return {404, Tr("no such invitation")};
    }
    Group& group = GroupOf(*code);
    std::lock_guard lock(group.mutex);
    const auto invitation = std::ranges::find(group.invitations, token, &Invitation::token);
    if (invitation == group.invitations.end()) {
        return {404, Tr("no such invitation")};
    }
    if (invitation->finished) {
        return {409, Tr("the answers are already in")};
    }
    // index counts from 0, so with 6 answers 5 is the last one accepted.
    if (index >= invitation->answers.size()) {
        return {404, Tr("no such question")};
    }
    const char before = invitation->answers[index];
    invitation->answers[index] = choice;
    // Each answer is saved at once, so a restart loses none that was confirmed.
    if (StoreOutcome saved = Save(*code, group); !saved.ok()) {
        invitation->answers[index] = before;
        return saved;
    }
    return {204, {}};
}

StoreOutcome
InvitationStore::Finish(const std::string& token,
                        const std::function<StoreOutcome(const std::string&, const Invitation&)>& write) {
    const std::optional<std::string> code = GroupCodeOf(token);
    if (!code) {
        return {404, Tr("no such invitation")};
    }
    Group& group = GroupOf(*code);
    std::lock_guard lock(group.mutex);
    const auto invitation = std::ranges::find(group.invitations, token, &Invitation::token);
    if (invitation == group.invitations.end()) {
        return {404, Tr("no such invitation")};
    }
    if (invitation->finished) {
        return {409, Tr("the answers are already in")};
    }
    if (invitation->Answered() != static_cast<int32_t>(invitation->answers.size())) {
        return {409, Tr("{0} of {1} questions are answered; every one must be", invitation->Answered(),
                        invitation->answers.size())};
    }
    // Called under the group's lock, so two calls to Finish cannot both write. The function must
    // not call the store for this group, or it would wait for itself. It runs before the flag is
    // set, so a failed write leaves the invitation open.
    if (StoreOutcome written = write(*code, *invitation); !written.ok()) {
        return written;
    }
    invitation->finished = true;
    if (StoreOutcome saved = Save(*code, group); !saved.ok()) {
        invitation->finished = false;
        return saved;
    }
    return {201, {}};
}

} // namespace zevo
