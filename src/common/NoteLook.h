#pragma once

#include <QColor>

#include <initializer_list>

class TemplateDialog;

// The blue 8-point notes and hints of the program's dialogs.
inline const QColor kNoteBlue(21, 126, 251);
void NoteLook(TemplateDialog& dialog, std::initializer_list<int> ids);
