#include "ui/common/UProgramIcon.h"

#include <QString>

// Registers the resources of the window part; Q_INIT_RESOURCE must run
// outside any namespace. Calling it also links them in from the static
// library.
static bool RegisterProgramResources()
{
    Q_INIT_RESOURCE(quillary);
    return true;
}

QIcon ProgramIcon()
{
    static const bool registered = RegisterProgramResources();
    (void)registered;
    return QIcon(QStringLiteral(":/icons/quillary.svg"));
}
