// The experts' questionnaire through the API: invited by name, asked in the seeded order with the sides
// shown, every answer kept at once (a restarted server resumes), and the answer file written at the end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WebFixture.h"
#include "analysis/ScaleAnalysis.h"
#include "core/LocaleServices.h"
#include "core/Windows1251.h"
#include "files/AnswerFileWriter.h"
#include "files/FileIO.h"
#include "files/GroupFolder.h"
#include "files/LineBuffer.h"
#include "files/QuestionOrder.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::WebFixture;
using nlohmann::json;

// Plays both sides of the questionnaire against one server: the analyst, who creates groups and
// invitations, and the expert, who is known only by the token in the path. State and Answer work
// on the invitation in `token`, so a test that stores another token there moves both helpers to
// that invitation.
class Questionnaire : public testing::Test {
protected:
    // A new group of four objects, as "Новая группа…" makes it, and one invitation to it.
    void SetUp() override {
        const HttpResponse created = web.Send(web.Analyst(
            "POST", "/api/groups", R"({"code": "Чай", "objects": ["Зелёный", "Чёрный", "Белый", "Улун"]})"));
        // A fatal failure here keeps the test body from running without a group.
        ASSERT_EQ(created.status, 201) << created.body;
        token = Invite("Иванов И.И.", "7");
    }

    // Returns the token of the new invitation and leaves the member `token` alone, so further
    // experts can be invited while the helpers stay with the first one.
    std::string Invite(const std::string& expert, const std::string& code) {
        const HttpResponse invited = web.Send(web.Analyst("POST", "/api/groups/Чай/invitations",
                                                          json{{"expert", expert}, {"code", code}}.dump()));
        EXPECT_EQ(invited.status, 201) << invited.body;
        const json body = json::parse(invited.body);
        EXPECT_EQ(body["url"], "http://127.0.0.1:8421/q/" + body["token"].get<std::string>());
        return body["token"];
    }

    HttpRequest Expert(std::string method, const std::string& path, std::string body = {}) {
        HttpRequest request = web.Analyst(std::move(method), path, std::move(body));
        // An expert sends no analyst credentials. Leaving the header in would hide a questionnaire
        // path that wrongly asks for them.
        request.headers.erase("authorization");
        return request;
    }

    // Gives the state at the time of the call. A value kept from earlier does not follow later
    // answers, though its questions stay usable because their order is fixed.
    json State() {
        const HttpResponse response = web.Send(Expert("GET", "/api/q/" + token));
        EXPECT_EQ(response.status, 200) << response.body;
        return json::parse(response.body);
    }

    // Returns the bare status, so callers can expect a refusal as well as 204. `k` is the
    // question's place in the asked order, not the number of the pair.
    int Answer(std::size_t k, const std::string& choice) {
        return web
            .Send(Expert("PUT", "/api/q/" + token + "/answers/" + std::to_string(k),
                         json{{"choice", choice}}.dump()))
            .status;
    }

    // Answers every question as an expert who prefers the object of the lower index, except where
    // `reverse` names the pair's objects.
    void AnswerAll(const json& state, std::pair<int, int> reverse = {-1, -1}) {
        for (std::size_t k = 0; k < state["questions"].size(); ++k) {
            const int left = state["questions"][k]["left"];
            const int right = state["questions"][k]["right"];
            // Example with left 2 and right 0: the lower index is on the right, so "right" is
            // sent. With `reverse` {0, 2} both sides sort to (0, 2), the choice flips and 2 wins.
            // The default {-1, -1} matches no pair, as objects count from 0.
            bool leftWins = left < right;
            if (std::minmax(left, right) == std::minmax(reverse.first, reverse.second)) {
                leftWins = !leftWins;
            }
            // A refused answer ends this helper only; the test that called it goes on.
            ASSERT_EQ(Answer(k, leftWins ? "left" : "right"), 204);
        }
    }

    WebFixture web;
    std::string token;
};

TEST_F(Questionnaire, AsksThePairsInTheSeededOrderWithTheirSides) {
    const json state = State();
    EXPECT_EQ(state["group"], "Чай");
    EXPECT_EQ(state["expert"], "Иванов И.И.");
    EXPECT_EQ(state["objects"], json({"Зелёный", "Чёрный", "Белый", "Улун"}));
    ASSERT_EQ(state["questions"].size(), 6u);
    // Unanswered questions are null and keep their places, so the list is as long as the questions
    // from the start.
    EXPECT_EQ(state["answers"], json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}));
    EXPECT_FALSE(state["finished"]);
    // Each pair once, the two sides differing.
    std::set<std::pair<int, int>> pairs;
    // Sorting the two sides makes (2, 0) and (0, 2) the same entry. Four objects have 4 * 3 / 2 =
    // 6 pairs, so six entries from six questions mean that none repeats.
    for (const json& question : state["questions"]) {
        pairs.insert(std::minmax(question["left"].get<int>(), question["right"].get<int>()));
    }
    EXPECT_EQ(pairs.size(), 6u);
}

TEST_F(Questionnaire, WritesTheAnswerFileAsTheDesktopQuestionnaireDoes) {
    const json state = State();
    // Finishing too early is a conflict, and the questionnaire goes on taking answers after it.
    EXPECT_EQ(web.Send(Expert("POST", "/api/q/" + token + "/finish")).status, 409) << "nothing answered yet";
    ASSERT_EQ(Answer(0, "right"), 204);
    AnswerAll(state); // a second answer to a question replaces the first
    EXPECT_EQ(web.Send(Expert("POST", "/api/q/" + token + "/finish")).status, 201);

    // The expert preferred the lower index every time: "1" for every pair, whatever the sides were.
    const fs::path file = web.root / "Groups" / PathFromUtf8("Чай") / PathFromUtf8("Иванов И.И.Pair.cry");
    const std::string letters = fixtures::ReadBytes(file);
    // The file holds enciphered Windows-1251 text, so it is deciphered first and then turned into
    // UTF-8 to compare with the literals here.
    const std::string plain = Windows1251ToUtf8(Pc1Decipher(CipherKey().bytes(), letters, letters.size()));
    // Takes the moment from the web fixture, so the date expected in the file does not depend on
    // the day the tests run.
    const std::string today = CreateLocaleServices("ru_RU", fixtures::WebWhen)->CurrentDateTime();
    std::string seedForm;
    {
        // The form number names the order that was asked: the same questions come from it.
        LineBuffer buffer;
        buffer.SetText(letters);
        ASSERT_TRUE(DecipherLineBuffer(buffer, CipherKey()).ok());
        seedForm = buffer.Line(5);
        const Result<FormNumber> number = ParseFormNumber(seedForm);
        ASSERT_TRUE(number.ok()) << seedForm;
        const std::vector<Question> asked = RandomQuestionOrder(4, number->seed);
        // The seed from the form number rebuilds the order. A swapped question shows the pair's
        // second object on the left: for pair (0, 2) that is object 2.
        for (std::size_t k = 0; k < asked.size(); ++k) {
            const ObjectPair pair = PairAt(4, asked[k].pair);
            EXPECT_EQ(state["questions"][k]["left"], asked[k].swapped ? pair.second : pair.first);
        }
    }
    // The form number is copied from the file itself, so this comparison proves nothing about it;
    // the loop above does that. The last line has one character for each of the 6 pairs, "1" where
    // the pair's first object won.
    const std::string expected = today.substr(0, today.find(' ')) + "\r\n7\r\nИванов И.И.\r\n" +
                                 ProgramLine() + "\r\nВеб-анкета\r\n" + seedForm +
                                 "\r\n\r\n\r\n\r\n4\r\n6\r\nЗелёный\r\nЧёрный\r\nБелый\r\nУлун\r\n111111\r\n";
    EXPECT_EQ(plain, expected);

    const json after = State();
    EXPECT_TRUE(after["finished"]);
    // Finishing closes the questionnaire: a changed answer and a second finish are both refused as
    // conflicts.
    EXPECT_EQ(Answer(0, "left"), 409) << "the answers are in";
    EXPECT_EQ(web.Send(Expert("POST", "/api/q/" + token + "/finish")).status, 409);
    // The group now opens with the expert in it.
    const HttpResponse groups = web.Send(web.Analyst("GET", "/api/groups"));
    const std::string date = today.substr(0, today.find(' '));
    // This is a search in the raw text, so it depends on the keys coming in alphabetical order
    // without spaces between them.
    EXPECT_NE(groups.body.find(R"({"code":"Чай","experts":1,"kind":"folder","newest":")" + date +
                               R"(","objects":4})"),
              std::string::npos)
        << groups.body;
    // The samples' experts assessed on 2025-06-01 to 2025-06-06: the newest date is listed.
    EXPECT_NE(groups.body.find(R"("code":"Laptops","experts":6,"kind":"folder","newest":"2025-06-06")"),
              std::string::npos)
        << groups.body;
}

TEST_F(Questionnaire, ShowsTheCyclesOnceEveryPairIsAnswered) {
    const json state = State();
    // 0 > 1 > 2 but 2 > 0: one circular triad.
    AnswerAll(state, {0, 2});
    const json cycle = State();
    // Object 3 loses all its pairs and so belongs to no cycle, which leaves the triad of 0, 1 and
    // 2 as the only one.
    EXPECT_EQ(cycle["cycles"], json::array({json::array({0, 1, 2})}));
    // The three pairs of the cycle, asked again in the desktop's order for the next seed.
    ASSERT_EQ(cycle["reanswer"].size(), 3u);
    // The seed is read from the file the server keeps in the group's folder, so the expected order
    // is worked out apart from the server's reply.
    const json kept =
        json::parse(fixtures::ReadBytes(web.root / "Groups" / PathFromUtf8("Чай") / "invitations.json"));
    const auto seed = kept["invitations"][0]["seed"].get<uint32_t>();
    std::vector<int32_t> desktop; // the pairs in the order the desktop asks them again
    // The order for the next seed covers all six pairs; only the three of the cycle are kept, in
    // the sequence in which they appear there.
    for (const Question& question : RandomQuestionOrder(4, seed + 1)) {
        if (question.pair == PairIndex(4, 0, 1) || question.pair == PairIndex(4, 0, 2) ||
            question.pair == PairIndex(4, 1, 2)) {
            desktop.push_back(question.pair);
        }
    }
    const std::vector<Question> asked = RandomQuestionOrder(4, seed);
    for (std::size_t k = 0; k < desktop.size(); ++k) {
        // An entry of "reanswer" is a place in the list of questions, while `desktop` holds pair
        // numbers. The original order translates one into the other.
        EXPECT_EQ(asked[cycle["reanswer"][k].get<std::size_t>()].pair, desktop[k]) << k;
    }
    // Checks the same entries through the objects shown to the expert, without using pair numbers.
    std::set<std::pair<int, int>> again;
    for (const json& k : cycle["reanswer"]) {
        const json& question = cycle["questions"][k.get<std::size_t>()];
        again.insert(std::minmax(question["left"].get<int>(), question["right"].get<int>()));
    }
    EXPECT_EQ(again, (std::set<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));
    // Answering again without the reversal replaces 2 > 0 by 0 > 2. The ranking is then 0 > 1 > 2
    // > 3, and both lists become empty.
    AnswerAll(state);
    EXPECT_EQ(State()["cycles"], json::array());
    EXPECT_EQ(State()["reanswer"], json::array());
}

TEST_F(Questionnaire, ARestartedServerResumesEveryAnswer) {
    const json state = State();
    ASSERT_EQ(Answer(0, "left"), 204);
    // Question 3 is answered while 1 and 2 stay open, so the check after the restart also shows
    // that answers keep their places and do not move together.
    ASSERT_EQ(Answer(3, "right"), 204);
    web.Restart();
    EXPECT_EQ(State()["answers"], json::array({"left", nullptr, nullptr, "right", nullptr, nullptr}));
    const HttpResponse list = web.Send(web.Analyst("GET", "/api/groups/Чай/invitations"));
    const json invitations = json::parse(list.body)["invitations"];
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0]["expert"], "Иванов И.И.");
    // Only questions with an answer count here: two of the six.
    EXPECT_EQ(invitations[0]["answered"], 2);
    EXPECT_EQ(invitations[0]["total"], 6);
    EXPECT_EQ(invitations[0]["finished"], false);
}

TEST_F(Questionnaire, TheAnalystReopensOrWithdrawsAnInvitation) {
    AnswerAll(State());
    ASSERT_EQ(web.Send(Expert("POST", "/api/q/" + token + "/finish")).status, 201);
    // Reopening is the analyst's step, sent with credentials, while the answers and the finish
    // around it come from the expert.
    EXPECT_EQ(web.Send(web.Analyst("POST", "/api/groups/Чай/invitations/" + token + "/reopen")).status, 204);
    EXPECT_EQ(Answer(2, "right"), 204) << "a reopened questionnaire takes answers again";
    // The answer file from the first finish already exists, and a second finish after reopening
    // must still succeed.
    EXPECT_EQ(web.Send(Expert("POST", "/api/q/" + token + "/finish")).status, 201);

    EXPECT_EQ(web.Send(web.Analyst("DELETE", "/api/groups/Чай/invitations/" + token)).status, 204);
    // A withdrawn token is unknown to the API and to the questionnaire's page alike, and
    // withdrawing it again finds nothing.
    EXPECT_EQ(web.Send(Expert("GET", "/api/q/" + token)).status, 404);
    EXPECT_EQ(web.Send(Expert("GET", "/q/" + token)).status, 404);
    EXPECT_EQ(web.Send(web.Analyst("DELETE", "/api/groups/Чай/invitations/" + token)).status, 404);
}

TEST_F(Questionnaire, RefusesASecondExpertOfOneNameAndASixteenth) {
    // The name is the one SetUp invited. This request has no code, so the name alone is enough for
    // the refusal.
    EXPECT_EQ(
        web.Send(web.Analyst("POST", "/api/groups/Чай/invitations", R"({"expert": "Иванов И.И."})")).status,
        409);
    // SetUp invited one expert and this loop adds fourteen, which fills the group with fifteen.
    // The next invitation must fail although its name is new.
    for (int k = 2; k <= 15; ++k) {
        Invite("Эксперт " + std::to_string(k), std::to_string(k));
    }
    EXPECT_EQ(
        web.Send(web.Analyst("POST", "/api/groups/Чай/invitations", R"({"expert": "Шестнадцатый"})")).status,
        409);
}

// A finished questionnaire reopened has its answer file already: it is one of the fifteen, not two.
TEST_F(Questionnaire, AReopenedInvitationIsOneExpertWithItsAnswerFile) {
    AnswerAll(State());
    ASSERT_EQ(web.Send(Expert("POST", "/api/q/" + token + "/finish")).status, 201);
    ASSERT_EQ(web.Send(web.Analyst("POST", "/api/groups/Чай/invitations/" + token + "/reopen")).status, 204);
    // Were the open invitation and its answer file counted as two, the group would be full after
    // thirteen of these invitations and the last one would be refused. The refusal after the loop
    // shows that the expert still counts once.
    for (int k = 2; k <= 15; ++k) {
        Invite("Эксперт " + std::to_string(k), std::to_string(k));
    }
    EXPECT_EQ(
        web.Send(web.Analyst("POST", "/api/groups/Чай/invitations", R"({"expert": "Шестнадцатый"})")).status,
        409);
}

TEST_F(Questionnaire, RefusesAnswersThatAreNoAnswers) {
    // The six questions are numbered 0 to 5, so 6 is the first number past the end.
    EXPECT_EQ(Answer(6, "left"), 404) << "past the last question";
    EXPECT_EQ(web.Send(Expert("PUT", "/api/q/" + token + "/answers/-1", R"({"choice": "left"})")).status,
              404);
    // The question exists in these two requests and the body is at fault: first an unknown choice,
    // then an array instead of an object. That gives 400, not 404.
    EXPECT_EQ(web.Send(Expert("PUT", "/api/q/" + token + "/answers/0", R"({"choice": "both"})")).status, 400);
    EXPECT_EQ(web.Send(Expert("PUT", "/api/q/" + token + "/answers/0", R"(["left"])")).status, 400);
    // None of the refused requests left an answer on question 0.
    EXPECT_EQ(State()["answers"][0], nullptr);
}

// A group made with "ties": true, as "Разрешить ответ «равноценны»" makes it: the questionnaire offers
// "tie", the summary counts no cycles among ties, and the answer file is of the extended form that
// `zevo-pair scale` reads.
TEST_F(Questionnaire, TiesAllowedByTheNewGroupAreAnsweredAndWritten) {
    const HttpResponse created = web.Send(web.Analyst(
        "POST", "/api/groups",
        R"({"code": "Кофе", "objects": ["Арабика", "Робуста", "Либерика", "Эксцельса"], "ties": true})"));
    ASSERT_EQ(created.status, 201) << created.body;
    const fs::path folder = web.root / "Groups" / PathFromUtf8("Кофе");
    EXPECT_EQ(fixtures::ReadBytes(folder / GroupOptionsFileName), "ties: allowed\n");
    // The code is sent as a number here, while Invite sends it as text; the server takes both.
    const HttpResponse invited = web.Send(
        web.Analyst("POST", "/api/groups/Кофе/invitations", R"({"expert": "Петрова А.", "code": 3})"));
    ASSERT_EQ(invited.status, 201) << invited.body;
    // From here on State and Answer work on the new group's invitation instead of the one from
    // SetUp.
    token = json::parse(invited.body)["token"];
    const json state = State();
    EXPECT_EQ(state["ties"], true);

    // Pairs (0, 1) and (2, 3) tied, (0, 2) won by 2, every other by the lower index.
    for (std::size_t k = 0; k < state["questions"].size(); ++k) {
        const int left = state["questions"][k]["left"];
        const int right = state["questions"][k]["right"];
        const std::pair<int, int> pair = std::minmax(left, right);
        // The winner has to be turned into a side. If object 2 is shown on the left in pair (0,
        // 2), "left" is sent, otherwise "right", and 2 wins either way.
        const std::string choice = pair == std::pair(0, 1) || pair == std::pair(2, 3) ? "tie"
                                   : pair == std::pair(0, 2) ? (left == 2 ? "left" : "right")
                                   : left < right            ? "left"
                                                             : "right";
        ASSERT_EQ(Answer(k, choice), 204) << k;
    }
    web.Restart(); // the ties are kept as any answer is
    const json answered = State();
    EXPECT_EQ(std::ranges::count(answered["answers"], json("tie")), 2);
    // 1 beats 2 and 2 beats 0, so a win of 0 over 1 would close a cycle. These two are tied, so
    // there is no cycle and nothing to ask again.
    EXPECT_EQ(answered["cycles"], json::array());
    EXPECT_EQ(answered["reanswer"], json::array());
    ASSERT_EQ(web.Send(Expert("POST", "/api/q/" + token + "/finish")).status, 201);

    // Byte for byte what the desktop questionnaire writes for these answers, from the web.
    const fs::path file = folder / PathFromUtf8("Петрова А.Pair.cry");
    const std::string letters = fixtures::ReadBytes(file);
    const std::string plain = Windows1251ToUtf8(Pc1Decipher(CipherKey().bytes(), letters, letters.size()));
    LineBuffer buffer;
    buffer.SetText(letters);
    ASSERT_TRUE(DecipherLineBuffer(buffer, CipherKey()).ok());
    const std::string today = CreateLocaleServices("ru_RU", fixtures::WebWhen)->CurrentDateTime();
    // The pairs run (0,1), (0,2), (0,3), (1,2), (1,3), (2,3), which gives "=0111=": "=" for a tie
    // and "0" where the second object won. The line after the form number, empty in a file without
    // ties, says "judgements: 2" here.
    const std::string expected = today.substr(0, today.find(' ')) + "\r\n3\r\nПетрова А.\r\n" +
                                 ProgramLine() + "\r\nВеб-анкета\r\n" + buffer.Line(5) +
                                 "\r\njudgements: 2\r\n\r\n\r\n4\r\n6\r\nАрабика\r\nРобуста\r\nЛиберика\r\n"
                                 "Эксцельса\r\n=0111=\r\n";
    EXPECT_EQ(plain, expected);
    LineBuffer desktop;
    // The same answers go through the writer directly, with the form number taken from the web's
    // file, so both texts must agree in full.
    WriteAnswerFileText(
        desktop, AnswerFileContents{ExpertRow{"Петрова А.", 3, today.substr(0, today.find(' ')), "=0111="},
                                    {"Арабика", "Робуста", "Либерика", "Эксцельса"},
                                    "Веб-анкета",
                                    std::string(buffer.Line(5))});
    EXPECT_EQ(desktop.Text(), buffer.Text()) << "the writer the desktop questionnaire saves with";

    const auto locale = CreateLocaleServices("ru_RU", fixtures::WebWhen);
    // The finished file is read back and analysed, which shows that the extended form can be used
    // and not only that its bytes match.
    const Result<JudgementSet> set = ReadJudgementsAt(file, CipherKey(), *locale, buffer);
    ASSERT_TRUE(set.ok()) << set.error().message;
    const Result<ScaleResults> scale = ComputeScale(set.value(), std::nullopt, "Кофе");
    ASSERT_TRUE(scale.ok()) << scale.error().message;
    // Ties are counted among the judgements: the two ties are part of the six.
    EXPECT_EQ(scale->design.ties, 2);
    EXPECT_EQ(scale->design.judgements, 6);
}

// Without the choice the group is as before: no options.txt, no "ties" in the questionnaire, and a
// "tie" refused without changing anything.
TEST_F(Questionnaire, ATieIsRefusedInAGroupWithoutTies) {
    EXPECT_FALSE(fs::exists(web.root / "Groups" / PathFromUtf8("Чай") / GroupOptionsFileName));
    // The key is absent altogether, not present with the value false.
    EXPECT_FALSE(State().contains("ties"));
    // Taken before the refused request and compared after it, so a change made in spite of the 400
    // would show.
    const auto before = web.Snapshot();
    const HttpResponse refused =
        web.Send(Expert("PUT", "/api/q/" + token + "/answers/0", R"({"choice": "tie"})"));
    EXPECT_EQ(refused.status, 400);
    // The quotes around the choice are escaped inside the JSON body, so the search text contains
    // the backslashes.
    EXPECT_NE(refused.body.find(R"(the answer \"tie\")"), std::string::npos) << refused.body;
    EXPECT_EQ(web.Snapshot(), before);
    EXPECT_EQ(State()["answers"][0], nullptr);

    // An explicit false has the same effect as leaving "ties" out: the group is created without an
    // options file.
    const HttpResponse plain = web.Send(web.Analyst(
        "POST", "/api/groups", R"({"code": "Сок", "objects": ["Яблочный", "Томатный"], "ties": false})"));
    EXPECT_EQ(plain.status, 201) << plain.body;
    EXPECT_FALSE(fs::exists(web.root / "Groups" / PathFromUtf8("Сок") / GroupOptionsFileName));
    // Text in place of true or false is refused before anything is written, so not even the
    // group's folder exists afterwards.
    const HttpResponse bad = web.Send(web.Analyst(
        "POST", "/api/groups", R"({"code": "Квас", "objects": ["Хлебный", "Мятный"], "ties": "да"})"));
    EXPECT_EQ(bad.status, 400) << bad.body;
    EXPECT_FALSE(fs::exists(web.root / "Groups" / PathFromUtf8("Квас")));
}

} // namespace
} // namespace zevo
