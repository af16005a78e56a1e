/*
 * Runs the commands that gather experts' judgements: creating a group, answering on screen or from
 * a paper form, importing and exporting CSV, and printing the form as PDF. The constructor hangs
 * the actions on the form's data menu and ties each to its slot. Cancelling a file dialog or the
 * question for a code ends the command with nothing written. The new-group dialog and the
 * questionnaire open without blocking, so guarded pointers remember them and a repeated command
 * raises the open one. Both export sources, the loaded group and a chosen file, meet in
 * ExportGroup, which picks the dialect and writes the file.
 */
#include "ui/CollectCommands.h"

#include <chrono>

#include <QAction>
#include <QDateTime>
#include <QMenu>

#include "analysis/GroupSource.h"
#include "analysis/ScaleAnalysis.h"
#include "core/Defaults.h"
#include "core/Messages.h"

#include "files/AnswerFileWriter.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/GroupFolder.h"
#include "files/JudgementCsv.h"
#include "files/QuestionOrder.h"
#include "ui/NewGroupDialog.h"
#include "ui/PaperForm.h"
#include "ui/PathText.h"
#include "ui/Questionnaire.h"
#include "ui/UnitZEVOPairCryAn.h"

namespace zevo {
namespace {

// The patterns follow the bar, separated by semicolons. Either kind of file will do, because only
// the folder it lies in is used.
const QString GroupFilesFilter = "Файлы группы (objects.txt *Pair.cry)|objects.txt;*Pair.cry";
const QString CryFilter = "CRY Files (*.cry)|*.cry";
const QString CsvFilter = "CSV-файлы (*.csv)|*.csv";
const QString PdfFilter = "PDF-файлы (*.pdf)|*.pdf";

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Today's date as the samples write it, "25.12.2026", whatever the locale's short form ("12/25/26").
std::string Today(const LocaleServices& locale) {
    // The moment comes from the locale service rather than the system clock, so whoever supplies
    // that service also sets the date.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(locale.Now().time_since_epoch()).count();
    // The seconds are turned into local time, so the date is the user's: 22:30 UTC on 24 December
    // gives "25.12" in a zone three hours ahead.
    return QDateTime::fromSecsSinceEpoch(seconds).toString("dd.MM.yyyy").toStdString();
}

} // namespace

// ownQuestions_ is filled only when the caller passes no questions, and questions_ then refers to
// it. This relies on ownQuestions_ being declared before questions_ in the class, since members
// are initialised in declaration order; swapped, the reference would be bound through a pointer
// not yet constructed.
CollectCommands::CollectCommands(TForm1* form, const LocaleServices& locale, FileDialogs& dialogs,
                                 MessageBoxes& messages, CipherKey key, Questions* questions)
    : QObject(nullptr), form_(form), locale_(locale), dialogs_(dialogs), messages_(messages),
      key_(std::move(key)), ownQuestions_(questions == nullptr ? std::make_unique<QtQuestions>() : nullptr),
      questions_(questions == nullptr ? *ownQuestions_ : *questions) {
    // Nothing is drawn from it until a command runs, so a replacement assigned after construction
    // governs every draw.
    seeds = NewFormSeed;
    // Makes an action, stores it in the public member passed by reference and connects it to the
    // slot. The form is the action's parent, so actions stay in the menu if the commands go first;
    // with this object as the receiver, Qt drops the connection then and a later click does
    // nothing.
    auto command = [this](QAction*& action, const char* name, const QString& caption,
                          void (CollectCommands::*handler)()) {
        action = new QAction(caption, form_);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu* menu = form_->DataMenu();
    menu->addSeparator();
    menu->addAction(command(mmNewGroup, "mmNewGroup", "Новая группа…", &CollectCommands::mmNewGroupClick));
    menu->addAction(command(mmQuestionnaire, "mmQuestionnaire", "Анкета эксперта…",
                            &CollectCommands::mmQuestionnaireClick));
    menu->addSeparator();
    menu->addAction(command(mmImportCsv, "mmImportCsv", "Импорт CSV…", &CollectCommands::mmImportCsvClick));
    menu->addAction(command(mmExportCsv, "mmExportCsv", "Экспорт CSV…", &CollectCommands::mmExportCsvClick));
    menu->addSeparator();
    menu->addAction(
        command(mmPrintForm, "mmPrintForm", "Печать анкеты…", &CollectCommands::mmPrintFormClick));
    menu->addAction(
        command(mmFormEntry, "mmFormEntry", "Ввод с бланка…", &CollectCommands::mmFormEntryClick));
}

// A guarded pointer is null once its dialog has gone, and deleting null does nothing. A dialog
// still open has to go here, before the members are destroyed: the questionnaire was given
// questions_, which may be the object ownQuestions_ holds.
CollectCommands::~CollectCommands() {
    delete questionnaire_;
    delete newGroup_;
}

std::filesystem::path CollectCommands::Below(std::string_view name) const {
    // The name must be relative, because joining an absolute path would drop the program folder.
    return form_->ProgramFolder() / name;
}

void CollectCommands::ShowError(const std::string& message) {
    messages_.ShowError(form_, Text(message));
}

std::optional<std::filesystem::path> CollectCommands::ChooseGroupFolder(const QString& title) {
    const FileDialogRequest request{.title = title,
                                    .filter = GroupFilesFilter,
                                    .startFolder = TextOf(Below(GroupsFolderName)),
                                    .fileName = QString(),
                                    .confirmOverwrite = false};
    const std::optional<QString> chosen = dialogs_.ChooseFileToOpen(form_, request);
    if (!chosen) {
        return std::nullopt;
    }
    return FolderOfChosenFile(PathOf(*chosen));
}

// A cancelled dialog ends quietly and a failed read has already shown its message, so callers just
// return on an empty result and add no message of their own.
std::optional<CollectCommands::ChosenGroup> CollectCommands::ChooseGroupObjects(const QString& title) {
    const std::optional<std::filesystem::path> folder = ChooseGroupFolder(title);
    if (!folder) {
        return std::nullopt;
    }
    LineBuffer buffer;
    Result<std::vector<std::string>> objects = ReadGroupFolderObjects(*folder, key_, locale_, buffer);
    if (!objects) {
        ShowError(objects.error().message);
        return std::nullopt;
    }
    return ChosenGroup{*folder, std::move(objects).value()};
}

void CollectCommands::mmNewGroupClick() {
    // A second dialog would also overwrite the only pointer to the first.
    if (newGroup_ != nullptr) {
        newGroup_->raise();
        return;
    }
    newGroup_ = new TNewGroupDialog(Below(GroupsFolderName), locale_, messages_, form_);
    // Closing deletes the dialog, which resets newGroup_ to null and lets the next click make a
    // new one.
    newGroup_->setAttribute(Qt::WA_DeleteOnClose);
    // The outcome arrives by signal because open() below returns at once, while the dialog is
    // still showing.
    connect(newGroup_, &TNewGroupDialog::Created, this,
            [this](const QString& folder) { form_->ShowStatus("Группа создана в папке " + folder); });
    newGroup_->open();
}

// Both modes share one pointer, so only one questionnaire is open at a time. Choosing the other
// command meanwhile raises the open one in the mode it already has and asks for no group.
void CollectCommands::OpenQuestionnaire(bool paper) {
    if (questionnaire_ != nullptr) {
        questionnaire_->raise();
        return;
    }
    std::optional<ChosenGroup> group =
        ChooseGroupObjects(paper ? "Ввод с бланка: выберите группу" : "Анкета эксперта: выберите группу");
    if (!group) {
        return;
    }
    // The object names are moved out of the group, so only its folder may be used afterwards. The
    // remainder keeps the seed between 0 and MaxFormSeed inclusive: a draw of MaxFormSeed + 1
    // becomes 0.
    TQuestionnaire::Setup setup{.mode = paper ? TQuestionnaire::Mode::PaperForm
                                              : TQuestionnaire::Mode::Questionnaire,
                                .folder = group->folder,
                                .groupCode = GroupCodeOfFolder(group->folder),
                                .objectNames = std::move(group->objects),
                                .today = Today(locale_),
                                .seed = seeds() % (MaxFormSeed + 1),
                                .tiesAllowed = GroupAllowsTies(group->folder)};
    questionnaire_ = new TQuestionnaire(std::move(setup), messages_, questions_, key_, form_);
    questionnaire_->setAttribute(Qt::WA_DeleteOnClose);
    questionnaire_->open();
}

void CollectCommands::mmQuestionnaireClick() {
    OpenQuestionnaire(false);
}

void CollectCommands::mmFormEntryClick() {
    OpenQuestionnaire(true);
}

void CollectCommands::mmImportCsvClick() {
    const std::optional<QString> csv =
        dialogs_.ChooseFileToOpen(form_, FileDialogRequest{.title = "Импорт оценок из CSV-файла",
                                                           .filter = CsvFilter,
                                                           .startFolder = TextOf(Below(DataFolderName)),
                                                           .fileName = QString(),
                                                           .confirmOverwrite = false});
    if (!csv) {
        return;
    }
    // The name without its extension is offered as the code, so answers.csv suggests "answers".
    const std::filesystem::path csvFile = PathOf(*csv);
    // The new group goes below Groups, like one made by "Новая группа"; its code is asked for.
    const std::optional<QString> code = questions_.AskText(
        form_,
        "Код новой группы (имя её папки в " + TextOf(Below(GroupsFolderName)) + "):", TextOf(csvFile.stem()));
    if (!code) {
        return;
    }
    // The code becomes a folder name just below, so it has to pass this check before it is joined
    // to the path.
    if (Status checked = CheckGroupCode(code->toStdString()); !checked) {
        ShowError(checked.error().message);
        return;
    }
    const std::filesystem::path folder = Below(GroupsFolderName) / PathOf(*code);
    LineBuffer buffer;
    if (Status imported = ImportJudgementCsv(csvFile, folder, key_, locale_, buffer); !imported) {
        ShowError(imported.error().message);
        return;
    }
    // Reached only after a successful import; a failed one leaves the form with the group it had.
    form_->OpenGroupAt(TextOf(folder));
}

void CollectCommands::mmExportCsvClick() {
    // The group the window holds is the one meant; only without one is a group asked for.
    if (form_->GroupLoaded()) {
        const std::vector<ExpertRow> rows = form_->LoadedRows();
        const AnalysisState& state = form_->State();
        // Covers just the first n names and borrows them from the form's state instead of copying,
        // so that state has to stay as it is until ExportGroup returns.
        const std::span<const std::string> objects(state.ObjectNames.data(),
                                                   static_cast<std::size_t>(state.n));
        std::vector<std::pair<std::string, int32_t>> experts;
        for (const ExpertRow& row : rows) {
            experts.emplace_back(row.name, row.code);
        }
        // Captures locals by reference, which holds because ExportGroup calls it only before
        // returning. It may be called twice with different dialects, so it must not use up the
        // rows or names.
        ExportGroup(state.groupCode, [&](const CsvDialect& dialect) -> Result<std::string> {
            // What an import could not give back is refused before anything is written.
            if (Status exportable = CheckExportable(objects, experts, locale_); !exportable) {
                return exportable.error();
            }
            return JudgementCsvText(rows, objects, dialect);
        });
        return;
    }
    const std::optional<QString> source = dialogs_.ChooseFileToOpen(
        form_, FileDialogRequest{.title = "Экспорт оценок в CSV: выберите группу или файл данных группы",
                                 .filter = CryFilter,
                                 .startFolder = TextOf(Below(GroupsFolderName)),
                                 .fileName = QString(),
                                 .confirmOverwrite = false});
    if (!source) {
        return;
    }
    // Read as zevo-pair scale reads it, so that ties and pairs left out are exported too.
    LineBuffer buffer;
    const Result<JudgementSet> set = ReadJudgementsAt(PathOf(*source), key_, locale_, buffer);
    if (!set) {
        ShowError(set.error().message);
        return;
    }
    std::vector<std::pair<std::string, int32_t>> experts;
    for (const JudgingExpert& expert : set->experts) {
        experts.emplace_back(expert.name, expert.code);
    }
    // The chosen path itself gives the code here, where no loaded state supplies one. The check
    // below takes its names from the set just read.
    ExportGroup(GroupCodeOfPath(PathOf(*source)), [&](const CsvDialect& dialect) -> Result<std::string> {
        if (Status exportable = CheckExportable(set->objectNames, experts, locale_); !exportable) {
            return exportable.error();
        }
        return JudgementSetCsvText(set.value(), dialect);
    });
}

// Takes a function rather than finished text because the dialect is settled only here and a second
// attempt may need another one. An error from that function is shown with the target path, and the
// file is then left untouched.
void CollectCommands::ExportGroup(const std::string& groupCode,
                                  const std::function<Result<std::string>(const CsvDialect&)>& csvText) {
    const std::optional<QString> csv = dialogs_.ChooseFileToSave(
        form_, FileDialogRequest{.title = "Экспорт оценок в CSV-файл",
                                 .filter = CsvFilter,
                                 .startFolder = TextOf(Below(ResultsFolderName)),
                                 .fileName = TextOf(Below(ResultsFolderName) /
                                                    PathOf(Text(FileNameOfText(groupCode) + ".csv"))),
                                 .confirmOverwrite = true});
    if (!csv) {
        return;
    }
    // What a spreadsheet of the user's locale opens as it is: ";" and Windows-1251 where decimals take a
    // comma (the list separator is then ";"), else commas in UTF-8; a name beyond Windows-1251 keeps UTF-8.
    const CsvDialect dialect = CsvDialectForListSeparator(locale_.DecimalSeparator() == "," ? ';' : ',');
    Result<std::string> text = csvText(dialect);
    // Any failure in Windows-1251 is tried again in UTF-8, not only one caused by a character. The
    // semicolon stays, since the locale still writes decimals with a comma. If the second attempt
    // fails too, text keeps the first error, and that is the one shown.
    if (!text && dialect.encoding == CsvEncoding::Windows1251) {
        if (Result<std::string> utf8 = csvText(CsvDialect{';', CsvEncoding::Utf8}); utf8) {
            text = std::move(utf8);
        }
    }
    // Only an error in making the text is wrapped with the path; a write error is shown with the
    // message it brings.
    Status written =
        text
            ? WriteFileAtomically(PathOf(*csv), text.value())
            : Status(Error{Tr("Cannot export to {0}: {1}", DisplayPath(PathOf(*csv)), text.error().message)});
    if (!written) {
        ShowError(written.error().message);
    }
}

void CollectCommands::mmPrintFormClick() {
    const std::optional<ChosenGroup> group = ChooseGroupObjects("Печать анкеты: выберите группу");
    if (!group) {
        return;
    }
    // Drawn once and used for both the file name and the PDF. A second draw could name the file
    // after a different form than the one printed in it. The number also carries the count of
    // objects.
    const FormNumber number{static_cast<int32_t>(group->objects.size()), seeds() % (MaxFormSeed + 1)};
    const std::string code = GroupCodeOfFolder(group->folder);
    const std::optional<QString> pdf = dialogs_.ChooseFileToSave(
        form_, FileDialogRequest{.title = "Печать анкеты в PDF-файл",
                                 .filter = PdfFilter,
                                 .startFolder = TextOf(Below(ResultsFolderName)),
                                 .fileName = TextOf(Below(ResultsFolderName) /
                                                    PathOf(Text(FileNameOfText(code) + " бланк " +
                                                                FormatFormNumber(number) + ".pdf"))),
                                 .confirmOverwrite = true});
    if (!pdf) {
        return;
    }
    // Whether ties are allowed is read from the group's folder, as it is for the questionnaire, so
    // paper and screen follow the same rule.
    const QByteArray bytes = PaperFormPdf(Text(code), group->objects, number, GroupAllowsTies(group->folder));
    // The view carries the size because PDF data may contain zero bytes, and it borrows from
    // bytes, which outlives the write.
    if (Status written = WriteFileAtomically(PathOf(*pdf), std::string_view(bytes.constData(), bytes.size()));
        !written) {
        ShowError(written.error().message);
        return;
    }
    form_->ShowStatus("Бланк записан в файл " + *pdf);
}

} // namespace zevo
