#include "app/USqliteQuillary.h"

TApp* TSqliteQuillary::GetApp()
{
    if (!AppObject)
        new TSqliteQuillary();  // registers itself as the application object
    return AppObject;
}
