/*
 * Builds the dialog for a new group and carries out its creation. Each edit of the object list
 * refreshes a count of objects and pairs. The create button checks the code, then the list, then
 * has the folder written; the first failure shows a message and leaves the dialog open with its
 * input. On success the folder's path is stored before the signal goes out and the dialog closes,
 * so a receiver can already read it.
 */
#include "ui/NewGroupDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/AnalysisState.h"
#include "files/GroupFolder.h"
#include "ui/PathText.h"

namespace zevo {

// `locale` and `messages` are kept as references and must outlive the dialog. `groupsFolder` is
// moved from here, so the body has to read the member `groupsFolder_` instead.
TNewGroupDialog::TNewGroupDialog(std::filesystem::path groupsFolder, const LocaleServices& locale,
                                 MessageBoxes& messages, QWidget* parent)
    : QDialog(parent), groupsFolder_(std::move(groupsFolder)), locale_(locale), messages_(messages) {
    setObjectName("NewGroupDialog");
    setWindowTitle("Новая группа");
    setMinimumSize(460, 480);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    edCode = new QLineEdit(this);
    edCode->setObjectName("edCode");
    edCode->setPlaceholderText("например, Кофейня-2026");
    edCode->setToolTip("Имя папки группы в папке Groups");
    form->addRow("Код группы:", edCode);
    layout->addLayout(form);

    auto* hint =
        new QLabel("Объекты, по одному в строке (от 2 до " + QString::number(MaxObjects) + "):", this);
    layout->addWidget(hint);
    meObjects = new QPlainTextEdit(this);
    meObjects->setObjectName("meObjects");
    meObjects->setTabChangesFocus(true);
    layout->addWidget(meObjects, 1);
    laCount = new QLabel(this);
    laCount->setObjectName("laCount");
    layout->addWidget(laCount);
    cbTies = new QCheckBox("Разрешить ответ «равноценны»", this);
    cbTies->setObjectName("cbTies");
    cbTies->setToolTip("Анкета покажет третью кнопку; такие ответы анализирует zevo-pair scale");
    layout->addWidget(cbTies);

    auto* folderHint = new QLabel("Папка группы создаётся в " + TextOf(groupsFolder_) +
                                      "; эксперты отвечают в ней через «Данные → Анкета эксперта…».",
                                  this);
    folderHint->setWordWrap(true);
    QPalette palette = folderHint->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    folderHint->setPalette(palette);
    layout->addWidget(folderHint);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    bbCreate = new QPushButton("Создать", this);
    bbCreate->setObjectName("bbCreate");
    // Enter in the code field presses this button; in the object list Enter still starts a new
    // line.
    bbCreate->setDefault(true);
    bbCancel = new QPushButton("Отмена", this);
    bbCancel->setObjectName("bbCancel");
    buttons->addWidget(bbCreate);
    buttons->addWidget(bbCancel);
    layout->addLayout(buttons);

    connect(bbCreate, &QPushButton::clicked, this, &TNewGroupDialog::bbCreateClick);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(meObjects, &QPlainTextEdit::textChanged, this, &TNewGroupDialog::UpdateCount);
    // Nothing has been edited yet, so without this call the label would stay blank until the first
    // change.
    UpdateCount();
}

// Counts the lines that are not blank and the pairs they form: four names and an empty line give 4
// objects and 4 * 3 / 2 = 6 pairs. A name entered twice counts twice here.
void TNewGroupDialog::UpdateCount() {
    int count = 0;
    for (const QString& line : meObjects->toPlainText().split(u'\n')) {
        count += line.trimmed().isEmpty() ? 0 : 1;
    }
    laCount->setText(QString("Объектов: %1, пар: %2").arg(count).arg(count * (count - 1) / 2));
}

void TNewGroupDialog::bbCreateClick() {
    const std::string code = edCode->text().toStdString();
    if (Status checked = CheckGroupCode(code); !checked) {
        messages_.ShowError(this, QString::fromStdString(checked.error().message));
        edCode->setFocus();
        return;
    }
    // The folder gets the list this check returns, not the raw text of the field.
    Result<std::vector<std::string>> objects =
        CheckObjectList(meObjects->toPlainText().toStdString(), locale_);
    if (!objects) {
        messages_.ShowError(this, QString::fromStdString(objects.error().message));
        meObjects->setFocus();
        return;
    }
    Result<std::filesystem::path> folder =
        CreateGroupFolder(groupsFolder_, code, objects.value(), cbTies->isChecked());
    if (!folder) {
        messages_.ShowError(this, QString::fromStdString(folder.error().message));
        return;
    }
    // Set only here, so CreatedFolder() stays empty until a creation has succeeded.
    created_ = folder.value();
    emit Created(TextOf(created_));
    accept();
}

} // namespace zevo
