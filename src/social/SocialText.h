#pragma once

#include <QString>

// Texts of the activities and groups as the service sends them.

// "%XY" (two hexadecimal digits, either case) becomes that byte; every other
// character is copied, ASCII capitals as small letters. Bytes made by an
// escape keep their case; "+" stays; a "%" without two digits is copied.
// Works on the text's UTF-8 bytes, the program's 8-bit form.
QString PercentDecodeLower(const QString& text);

// Adds the e-mails of the comma-separated `text` to `invited`, a list that
// starts as "," (or ",members,") and keeps every entry between two commas:
// leading and trailing blanks and commas of `text` are stripped, then each
// token (its inner blanks kept) is appended with a comma unless ",token,"
// already occurs in `invited` or in ",self,". Returns the tokens skipped.
int MergeInvitees(QString& invited, const QString& text, const QString& self);

// `list` without its leading and trailing commas.
QString TrimCommas(const QString& list);
