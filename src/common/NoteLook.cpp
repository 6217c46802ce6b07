/*
 * Gives each listed static control the blue 8-point Microsoft Sans Serif look of the program's
 * notes.
 */
#include "common/NoteLook.h"

#include "platform/TemplateDialog.h"

void NoteLook(TemplateDialog& dialog, std::initializer_list<int> ids) {
    const QFont small = TemplateFont(QStringLiteral("Microsoft Sans Serif"), 8);
    for (int id : ids) dialog.SetStaticLook(id, kNoteBlue, small);
}
