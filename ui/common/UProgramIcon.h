#pragma once
// The program's icon: a database drum with a quill, drawn as a scalable
// picture in the window part's resources.
#include <QIcon>

QIcon ProgramIcon();
