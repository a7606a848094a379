// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/qt_swedish.h"

#include <QTranslator>

#include <array>
#include <cstring>
#include <utility>

namespace {

// Catalogues older than Qt 5 keep some texts under the names their classes
// had then; Debian's qt_sv.qm is one of them. A text missing under the
// current name is looked up under the old one.
constexpr std::array<std::pair<const char*, const char*>, 2> FormerContexts{{
    {"QWidgetTextControl", "QTextControl"},
    {"QPlatformTheme", "QDialogButtonBox"},
}};

class SwedishTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        const QString found = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!found.isEmpty() || !context)
            return found;
        for (const auto& [current, former] : FormerContexts)
            if (std::strcmp(context, current) == 0)
                return QTranslator::translate(former, sourceText, disambiguation, n);
        return found;
    }
};

} // namespace

bool installQtSwedish(QCoreApplication& app, const QString& folder)
{
    auto* translator = new SwedishTranslator(&app);
    if (!translator->load(QStringLiteral("qt_sv"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
