/*
 * Asks for the outlier factor in a small dialog of fixed size. The rules of the number field are
 * set by a free function, so that another field can be given the same range, step and decimals.
 * Factor() first makes the field take in what was typed and then reads its value.
 */
#include "ui/OutlierFactorDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Defaults.h"
#include "ui/DecimalSpinEdit.h"

namespace zevo {

void SetOutlierFactorRules(DecimalSpinEdit& field) {
    field.setRange(MinOutlierFactor, MaxOutlierFactor);
    field.setSingleStep(0.01);
    field.setDecimals(2);
}

TOutlierFactorDialog::TOutlierFactorDialog(double factor, QWidget* parent) : QDialog(parent) {
    setObjectName("OutlierFactorDialog");
    setWindowTitle("Коэффициент выбросов");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    laFactor = new QLabel("Выбросы: |балл - среднее| > X*SD.\nКоэффициент X (от 1 до 3):", this);
    laFactor->setObjectName("laFactor");
    laFactor->setAlignment(Qt::AlignCenter);
    seFactor = new DecimalSpinEdit(this);
    seFactor->setObjectName("seFactor");
    // The rules have to come before the value: setValue limits the number to the range in force at
    // that moment, and a later change of range could not bring back what was cut.
    SetOutlierFactorRules(*seFactor);
    seFactor->setValue(factor);
    seFactor->setAlignment(Qt::AlignCenter);
    QFont font = seFactor->font();
    font.setPixelSize(19);
    seFactor->setFont(font);
    seFactor->setMinimumSize(110, 34);
    laFactor->setBuddy(seFactor);
    // The dialog's fixed size comes from its contents, which are narrower than its caption: keep room
    // for the caption beside the title bar's icon and buttons, so that the window manager need not
    // elide it.
    QFont captionFont = QDialog::font();
    captionFont.setBold(true);
    laFactor->setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + 80);

    bbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbButtons->setObjectName("bbButtons");
    bbButtons->button(QDialogButtonBox::Ok)->setText("OK");
    bbButtons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    connect(bbButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bbButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addWidget(laFactor);
    layout->addWidget(seFactor, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(bbButtons);
    // Ties the dialog's size to the layout's size hint, so the minimum sizes set above decide how
    // large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    seFactor->setFocus();
    seFactor->selectAll();
}

// Although const, this can change what the field shows: a typed 5 becomes 3, and text that is no
// number becomes 1, before the value is returned.
double TOutlierFactorDialog::Factor() const {
    seFactor->interpretText();
    return seFactor->value();
}

} // namespace zevo
