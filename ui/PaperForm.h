#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "files/QuestionOrder.h"

namespace zevo {

// The paper questionnaire of a group as an A4 PDF: the group and its objects, fields for the expert's
// name, code and date, then every pair in the order and with the sides of the form number, each with two
// boxes to tick (three when the group allows ties: the middle one "равноценны"). The number is on every
// page, so that the ticks can be typed back in that order.
QByteArray PaperFormPdf(const QString& groupCode, const std::vector<std::string>& objectNames,
                        const FormNumber& number, bool tiesAllowed = false);

} // namespace zevo
