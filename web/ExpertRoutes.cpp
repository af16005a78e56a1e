// Invitations and the expert's questionnaire: the analyst invites an expert by name, the expert answers
// through the link, and finishing writes the answer file as the desktop questionnaire writes it.
#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "core/Messages.h"
#include "core/Text.h"
#include "files/AnswerFileWriter.h"
#include "files/FileIO.h"
#include "files/GroupFolder.h"
#include "files/Judgements.h"
#include "files/LineBuffer.h"
#include "files/QuestionOrder.h"
#include "web/Responses.h"
#include "web/Router.h"
#include "web/Tokens.h"

namespace zevo {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Line 4 of the answer files the questionnaire in the browser writes.
constexpr const char* WebSource = "Веб-анкета";

// An expert's name becomes a file name as it is: a name that the file name would have to change (a
// "/" or "\", a control character, any character a file name cannot hold) is refused, not rewritten.
Status CheckExpertName(const std::string& name) {
    // The empty test comes first because front() and back() are undefined on an empty string.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') {
        return Error{
            Tr("the expert's name \"{0}\" is empty or begins or ends with a space", QuoteForMessage(name))};
    }
    for (const char c : name) {
        // The cast matters where char is signed: the bytes of a Cyrillic letter in UTF-8 are 0x80
        // and above, would compare as negative numbers below 0x20, and every such name would be
        // refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f ||
            std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
            return Error{Tr("the expert's name \"{0}\" holds a character that a file name cannot hold",
                            QuoteForMessage(name))};
        }
    }
    if (!IsValidUtf8(name)) {
        return Error{Tr("the expert's name is no UTF-8 text")};
    }
    return CheckLineText(name, Tr("The expert's name"));
}

// The answer string of the questions' answers as shown: "1" where the pair's first object was chosen,
// "=" for "равноценны".
std::string AnswerString(const Invitation& invitation, const std::vector<Question>& questions) {
    // The string is indexed by pair number, while invitation.answers is indexed by the order of
    // asking, so the loop also reorders. A question without an answer keeps its '-'. The
    // invitation must hold at least as many answers as there are questions.
    std::string answers(questions.size(), '-');
    for (std::size_t k = 0; k < questions.size(); ++k) {
        const char choice = invitation.answers[k];
        if (choice == TieAnswer) {
            answers[static_cast<std::size_t>(questions[k].pair)] = TieAnswer;
        } else if (choice != '-') {
            // 'L' and 'R' name the side of the screen, and a swapped question shows the pair's
            // second object on the left. So 'L' on a swapped question gives (true != true), which
            // is false, and writes '0'; 'R' on the same question gives '1'.
            const bool firstChosen = (choice == 'L') != questions[k].swapped;
            answers[static_cast<std::size_t>(questions[k].pair)] = firstChosen ? '1' : '0';
        }
    }
    return answers;
}

// The date is what precedes the first space of the locale's date and time. Without a space find()
// returns npos, and substr() then keeps the whole text.
std::string Today(const LocaleServices& locale) {
    const std::string now = locale.CurrentDateTime();
    return now.substr(0, now.find(' '));
}

} // namespace

// Builds the complete invitation first and hands it to the store last, so a refusal on the way
// leaves nothing stored.
HttpResponse Router::Invite(const HttpRequest& request, const std::string& code) {
    if (std::optional<HttpResponse> refused = CheckBody(request, "application/json", MaxBodyBytes)) {
        return *refused;
    }
    // The code becomes a folder name below, so it is checked before any path is built from it.
    if (Status checked = CheckGroupCode(code); !checked) {
        return ErrorResponse(400, checked.error().message);
    }
    const fs::path folder = settings_.folders.Groups() / PathFromUtf8(code);
    std::error_code error;
    // symlink_status does not follow links: a link to a directory counts as no group here. With
    // the error code argument a missing folder gives 404 instead of an exception.
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        return ErrorResponse(404, Tr("there is no group \"{0}\"", code));
    }
    // With exceptions switched off, malformed JSON yields a discarded value, which is no object,
    // so the next test answers it with 400 too.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("expert") || !body["expert"].is_string()) {
        return ErrorResponse(400, Tr("the body must be {\"expert\": text, \"code\": whole number}"));
    }
    Invitation invitation;
    invitation.expert = body["expert"].get<std::string>();
    if (Status checked = CheckExpertName(invitation.expert); !checked) {
        return ErrorResponse(400, checked.error().message);
    }
    // The code is optional: when it is absent or null, invitation.code keeps its initial value.
    if (body.contains("code") && !body["code"].is_null()) {
        const json& given = body["code"];
        // Text and integers are brought to one form so that a single parse checks both: "12" and
        // 12 give the same code. Any other type, such as 2.5 or true, becomes "?", which the parse
        // refuses.
        const std::string text = given.is_string()           ? given.get<std::string>()
                                 : given.is_number_integer() ? given.dump()
                                                             : "?";
        // The end pointer must reach the end of the text, or "12a" would pass as 12. A number too
        // large for the field comes back as a failure.
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), invitation.code);
        if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
            return ErrorResponse(
                400, Tr("the expert's code must be a whole number, not \"{0}\"", QuoteForMessage(text)));
        }
    }
    const auto locale = CreateLocaleServices(settings_.localeId, settings_.fixedTime);
    LineBuffer buffer;
    // The object list is copied into the invitation, and the questionnaire and the answer file
    // later take it from there, not from the folder.
    Result<std::vector<std::string>> objects = ReadGroupFolderObjects(folder, settings_.key, *locale, buffer);
    if (!objects) {
        return ErrorResponse(422, objects.error().message);
    }
    Result<std::string> token = NewToken();
    if (!token) {
        return ErrorResponse(500, token.error().message);
    }
    invitation.token = token.value();
    // The remainder keeps the seed within 0 to MaxFormSeed. The seed is stored in place of the
    // question order, which later requests rebuild from it.
    invitation.seed = NewFormSeed() % (MaxFormSeed + 1);
    invitation.objects = std::move(objects).value();
    // One '-' for each pair of objects: no question is answered yet.
    invitation.answers.assign(
        static_cast<std::size_t>(PairCount(static_cast<int32_t>(invitation.objects.size()))), '-');
    // A file system error counts as "no answer file", since this form of exists() returns false
    // instead of throwing.
    const auto hasAnswerFile = [&folder](const std::string& expert) {
        std::error_code missing;
        return fs::exists(folder / PathFromUtf8(AnswerFileName(expert)), missing);
    };
    const StoreOutcome outcome = invitations_.Invite(code, invitation, CountAnswerFiles(folder), hasAnswerFile);
    if (!outcome.ok()) {
        return ErrorResponse(outcome.status, outcome.message);
    }
    return JsonResponse(
        201, json{{"token", invitation.token}, {"url", Origin() + "/q/" + invitation.token}}.dump() + "\n");
}

// The group's folder is not looked up: a group without invitations gets an empty list, not 404.
HttpResponse Router::ListInvitations(const std::string& code) {
    if (Status checked = CheckGroupCode(code); !checked) {
        return ErrorResponse(400, checked.error().message);
    }
    json list = json::array();
    for (const Invitation& invitation : invitations_.OfGroup(code)) {
        list.push_back({{"expert", invitation.expert},
                        {"code", invitation.code},
                        {"token", invitation.token},
                        {"url", Origin() + "/q/" + invitation.token},
                        {"answered", invitation.Answered()},
                        {"total", invitation.answers.size()},
                        {"finished", invitation.finished}});
    }
    return JsonResponse(200, json{{"invitations", list}}.dump() + "\n");
}

HttpResponse Router::Questionnaire(const std::string& token) {
    const auto found = invitations_.Find(token);
    if (!found) {
        return ErrorResponse(404, Tr("no such questionnaire"));
    }
    const Invitation& invitation = found->second;
    const auto n = static_cast<int32_t>(invitation.objects.size());
    // The order must come out the same on each call for the same n and seed, because
    // invitation.answers[k] belongs to questions[k]. A change to how the order is drawn would
    // attach stored answers to other pairs.
    const std::vector<Question> questions = RandomQuestionOrder(n, invitation.seed);
    json asked = json::array();
    json answers = json::array();
    for (std::size_t k = 0; k < questions.size(); ++k) {
        const ObjectPair pair = PairAt(n, questions[k].pair);
        asked.push_back({{"left", questions[k].swapped ? pair.second : pair.first},
                         {"right", questions[k].swapped ? pair.first : pair.second}});
        const char choice = invitation.answers[k];
        answers.push_back(choice == '-'         ? json(nullptr)
                          : choice == TieAnswer ? json("tie")
                                                : json(choice == 'L' ? "left" : "right"));
    }
    json cycles = json::array();
    json reanswer = json::array();
    // Circular triads are counted only without ties, as the desktop questionnaire counts them.
    const std::string answerString = AnswerString(invitation, questions);
    // Both lists stay empty until the last question is answered, because an open question leaves a
    // '-' in the answer string, which tells no winner.
    if (invitation.Answered() == static_cast<int32_t>(questions.size()) &&
        answerString.find(TieAnswer) == std::string::npos) {
        const auto triads = CircularTriads(n, answerString);
        for (const auto& triad : triads) {
            cycles.push_back({triad[0], triad[1], triad[2]});
        }
        // The cycles' pairs asked again in a fresh order, as the desktop questionnaire draws it (the
        // next seed's order), each with the sides it was first shown with, so that an answer stays an
        // answer to the question of that index.
        const std::vector<int32_t> pairs = PairsOfTriads(n, triads);
        // The loop walks the whole fresh order and keeps the pairs that lie in a cycle.
        // binary_search needs the pair list in ascending order.
        for (const Question& again : RandomQuestionOrder(n, invitation.seed + 1)) {
            if (std::ranges::binary_search(pairs, again.pair)) {
                // Translates the pair back to its index in the first order: if pair 4 was asked as
                // question 7, the list gets 7, the index under which AnswerQuestion takes the new
                // answer. The fresh order's own swapped flag is not used.
                const auto asked = std::ranges::find(questions, again.pair, &Question::pair);
                reanswer.push_back(asked - questions.begin());
            }
        }
    }
    json state{{"group", found->first},
               {"expert", invitation.expert},
               {"objects", invitation.objects},
               {"questions", asked},
               {"answers", answers},
               {"cycles", cycles},
               {"reanswer", reanswer},
               {"finished", invitation.finished}};
    // The key is present only where ties are allowed; a client must read its absence as false.
    if (GroupAllowsTies(settings_.folders.Groups() / PathFromUtf8(found->first))) {
        state["ties"] = true;
    }
    return JsonResponse(200, state.dump() + "\n");
}

HttpResponse Router::AnswerQuestion(const HttpRequest& request, const std::string& token,
                                    const std::string& index) {
    if (std::optional<HttpResponse> refused = CheckBody(request, "application/json", MaxBodyBytes)) {
        return *refused;
    }
    // k is unsigned, so the parse refuses a minus sign. Its upper bound is not compared here,
    // where the number of questions is not known; the index goes to the store as it is.
    std::size_t k = 0;
    const auto [end, failure] = std::from_chars(index.data(), index.data() + index.size(), k);
    if (index.empty() || failure != std::errc() || end != index.data() + index.size()) {
        return ErrorResponse(404, Tr("no such question"));
    }
    const json body = json::parse(request.body, nullptr, false);
    // contains() must come before the lookup, because reading a missing key of a const json is
    // undefined. A choice that is no string simply compares unequal.
    const bool tie = body.is_object() && body.contains("choice") && body["choice"] == "tie";
    if (!tie && (!body.is_object() || !body.contains("choice") ||
                 !(body["choice"] == "left" || body["choice"] == "right"))) {
        return ErrorResponse(
            400, Tr("the body must be {\"choice\": \"left\"}, {\"choice\": \"right\"} or, where the group "
                    "allows ties, {\"choice\": \"tie\"}"));
    }
    // Only a tie depends on the group's settings, so the group is looked up for it alone.
    if (tie) {
        const std::optional<std::string> code = invitations_.GroupOfToken(token);
        if (!code) {
            return ErrorResponse(404, Tr("no such invitation"));
        }
        if (!GroupAllowsTies(settings_.folders.Groups() / PathFromUtf8(*code))) {
            return ErrorResponse(400, Tr("this group does not allow the answer \"tie\""));
        }
    }
    // The side is stored as shown on the screen; AnswerString turns it into the pair's first or
    // second object when needed.
    const char choice = tie ? TieAnswer : body["choice"] == "left" ? 'L' : 'R';
    const StoreOutcome outcome = invitations_.Answer(token, k, choice);
    return outcome.ok() ? EmptyResponse(204) : ErrorResponse(outcome.status, outcome.message);
}

HttpResponse Router::FinishQuestionnaire(const std::string& token) {
    const auto locale = CreateLocaleServices(settings_.localeId, settings_.fixedTime);
    // The store calls this with the invitation it holds for the token, and the result tells it
    // whether the answer file was written. The lambda refers to local variables, so it must not be
    // kept beyond this call.
    const auto write = [&](const std::string& code, const Invitation& invitation) -> StoreOutcome {
        const auto n = static_cast<int32_t>(invitation.objects.size());
        const std::vector<Question> questions = RandomQuestionOrder(n, invitation.seed);
        const fs::path folder = settings_.folders.Groups() / PathFromUtf8(code);
        // The answers are written in pair order, so the file's answer string does not depend on
        // the order of asking. That order is recorded apart, as the form number made of n and the
        // seed.
        const AnswerFileContents contents{ExpertRow{invitation.expert, invitation.code, Today(*locale),
                                                    AnswerString(invitation, questions)},
                                          invitation.objects, WebSource,
                                          FormatFormNumber({n, invitation.seed})};
        LineBuffer buffer;
        // A file that cannot be written becomes status 409 with the writer's own message, which
        // FinishQuestionnaire passes on when the store returns it.
        if (Status saved = SaveAnswerFile(buffer, folder / PathFromUtf8(AnswerFileName(invitation.expert)),
                                          settings_.key, contents);
            !saved) {
            return {409, saved.error().message};
        }
        return {};
    };
    const StoreOutcome outcome = invitations_.Finish(token, write);
    return outcome.ok() ? JsonResponse(201, "{}\n") : ErrorResponse(outcome.status, outcome.message);
}

} // namespace zevo
