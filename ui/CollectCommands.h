#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>

#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/CsvDialect.h"
#include "ui/NewGroupDialog.h"
#include "ui/Platform.h"
#include "ui/Questionnaire.h"
#include "ui/Questions.h"

class QAction;
class TForm1;

namespace zevo {

// The commands that collect judgements, added to the main window's menu "Данные": a new group, the
// expert's questionnaire, import and export as CSV, the paper form and its entry. They reach the window
// only through what it offers everyone (its menu, its program folder, opening a group).
class CollectCommands final : public QObject {
    Q_OBJECT

public:
    // The locale and the seams must outlive the commands; without `questions` the real message boxes ask.
    // The commands are not the window's child: whoever makes them owns them, and the window may go first.
    CollectCommands(TForm1* form, const LocaleServices& locale, FileDialogs& dialogs, MessageBoxes& messages,
                    CipherKey key, Questions* questions = nullptr);
    ~CollectCommands() override;

    QAction* mmNewGroup = nullptr;
    QAction* mmQuestionnaire = nullptr;
    QAction* mmImportCsv = nullptr;
    QAction* mmExportCsv = nullptr;
    QAction* mmPrintForm = nullptr;
    QAction* mmFormEntry = nullptr;

    // The dialog of the command that runs, while it is open.
    TNewGroupDialog* NewGroupDialog() const { return newGroup_; }
    TQuestionnaire* Questionnaire() const { return questionnaire_; }

    // Where the question orders and form numbers come from; tests fix them.
    std::function<uint32_t()> seeds;

public slots:
    void mmNewGroupClick();
    void mmQuestionnaireClick();
    void mmImportCsvClick();
    void mmExportCsvClick();
    void mmPrintFormClick();
    void mmFormEntryClick();

private:
    // The group folder the user picks a file of (objects.txt or an answer file).
    std::optional<std::filesystem::path> ChooseGroupFolder(const QString& title);
    // A group folder chosen in the dialog with the objects its experts answer on; none when the dialog is
    // cancelled or the objects cannot be read (the message is shown then).
    struct ChosenGroup {
        std::filesystem::path folder;
        std::vector<std::string> objects;
    };
    std::optional<ChosenGroup> ChooseGroupObjects(const QString& title);
    void OpenQuestionnaire(bool paper);
    void ShowError(const std::string& message);
    std::filesystem::path Below(std::string_view name) const;
    // Asks for the CSV file and writes into it the judgements that `csvText` gives in a dialect.
    void ExportGroup(const std::string& groupCode,
                     const std::function<Result<std::string>(const CsvDialect&)>& csvText);

    TForm1* form_;
    const LocaleServices& locale_;
    FileDialogs& dialogs_;
    MessageBoxes& messages_;
    CipherKey key_;
    std::unique_ptr<Questions> ownQuestions_;
    Questions& questions_;
    QPointer<TNewGroupDialog> newGroup_;
    QPointer<TQuestionnaire> questionnaire_;
};

} // namespace zevo
