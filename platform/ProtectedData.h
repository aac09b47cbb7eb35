#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Protected storage of a secret for the current user, in place of the
// Windows data protection: libsodium secretbox (XSalsa20-Poly1305).
// Blob: 24-byte random nonce, then the box (16-byte tag + cipher text).
// Key: 32 random bytes in a per-user file (default GenericConfigLocation +
// "/Ostrevan/protect.key"), created on first use with mode 0600 in a folder
// created 0700. A key file that is not a regular file of exactly 32 bytes,
// owned by the user, with no permission for group or others, is never used
// nor deleted: it is renamed aside ("protect.key.refused-<time>") and a new
// key is made, so values protected before read as missing (the user enters
// them again) and nothing is ever lost from disk.

// Throws Exception when no key can be had; never returns clear text.
QByteArray ProtectData(const QByteArray &plain);

// nullopt for a blob that was tampered with, protected with another key, cut
// short, or when there is no usable key.
std::optional<QByteArray> UnprotectData(const QByteArray &blob);

// Tests: uses another key file (empty = the default) and forgets the key held.
void SetProtectedDataKeyFile(const QString &path);
QString ProtectedDataKeyFile();
