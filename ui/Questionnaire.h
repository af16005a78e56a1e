#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "files/CipherKey.h"
#include "files/LineBuffer.h"
#include "files/QuestionOrder.h"
#include "ui/Platform.h"
#include "ui/Questions.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace zevo {

// One expert's answers to every pair of a group, written to the expert's answer file in the group folder.
// As a questionnaire the expert answers on screen, the pairs in a random order with random sides; as the
// entry of a paper form the analyst types the ticks in the order the form printed them.
class TQuestionnaire final : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Questionnaire, PaperForm };

    struct Setup {
        Mode mode = Mode::Questionnaire;
        std::filesystem::path folder;
        std::string groupCode;
        std::vector<std::string> objectNames;
        std::string today; // the date field's default
        uint32_t seed = 0; // the question order of a questionnaire (a paper form's comes with its number)
        bool tiesAllowed = false; // a third answer "равноценны" (written as "=")
    };

    TQuestionnaire(Setup setup, MessageBoxes& messages, Questions& questions, CipherKey key, QWidget* parent);

    // The pages: the expert's details, the pairs, the summary.
    QStackedWidget* pages = nullptr;
    QWidget* pgDetails = nullptr;
    QWidget* pgPairs = nullptr;
    QWidget* pgSummary = nullptr;

    QLineEdit* edFormNumber = nullptr; // paper forms only
    QLineEdit* edName = nullptr;
    QLineEdit* edCode = nullptr;
    QLineEdit* edDate = nullptr;
    QPushButton* bbStart = nullptr;

    QLabel* laRound = nullptr;
    QLabel* laProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* bbLeft = nullptr;
    QPushButton* bbRight = nullptr;
    QPushButton* bbTie = nullptr; // shown when the group allows ties
    QLabel* laKeys = nullptr;
    QPushButton* bbBack = nullptr;

    QTableWidget* tbRanking = nullptr;
    QLabel* laTriads = nullptr;
    QPushButton* bbReanswer = nullptr;
    QPushButton* bbSummaryBack = nullptr;
    QPushButton* bbSave = nullptr;

    // The question on screen, when the pairs page shows one.
    std::optional<Question> CurrentQuestion() const;
    // One character per pair in the answer string's order; "?" where no answer was given yet.
    const std::string& Answers() const { return answers_; }
    // The file written by the last successful save.
    const std::filesystem::path& SavedFile() const { return saved_; }

public slots:
    void bbStartClick();
    void bbLeftClick();
    void bbRightClick();
    void bbTieClick();
    void bbBackClick();
    void bbReanswerClick();
    void bbSaveClick();
    // Closing before the answers are saved asks first.
    void reject() override;

signals:
    void Saved(const QString& file);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildDetailsPage();
    QWidget* BuildPairsPage();
    QWidget* BuildSummaryPage();
    void Choose(bool left);
    void Answer(char firstChosenOrTie); // '1', '0' or '='
    void ShowQuestion();
    void ShowSummary();
    bool MayDiscard();
    std::filesystem::path TargetFile() const;

    Setup setup_;
    MessageBoxes& messages_;
    Questions& questions_;
    CipherKey key_;
    LineBuffer buffer_;
    int32_t n_ = 0;
    uint32_t seed_ = 0;
    std::vector<Question> round_; // the questions of this round: all pairs, or those of the cycles
    std::size_t position_ = 0;
    bool reanswering_ = false;
    std::string answers_;
    std::string name_;
    int32_t code_ = 1;
    std::string date_;
    std::filesystem::path saved_;
};

} // namespace zevo
