#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

namespace vorrand::vexal {

// The process-wide Qt message handler: one line per message, tagged by level, with the source
// location in parentheses. Debug and info go to standard output, the rest to standard error.
void qml_logger(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace vorrand::vexal
