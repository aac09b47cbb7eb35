#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/Exceptions.h"

// Raised by TRegistry for a value that cannot be read or written: "Invalid data
// type for 'Name'" (missing, or of another kind), "Failed to set data for
// 'Name'" (no open key, or the key is open read-only), "Failed to get data for
// 'Name'".
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

// The kinds a value keeps, as the registry's REG_SZ, REG_DWORD and REG_BINARY.
enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// A registry key object in the manner of the Delphi class: one open key at a
// time, values of three kinds.
//
// Paths: "\A\B" is absolute (from the root), "B\C" is relative to the open key
// (from the root when none is open); "/" is not a separator. Key and value
// names compare case-insensitively and keep the case they were created with.
//
// Reads: ReadString of a missing value gives "" (as the Delphi class does);
// ReadInteger/ReadBool of a missing value, and every read of a value of another
// kind, throw ERegistryException "Invalid data type for 'Name'";
// ReadBinaryData of a missing value throws "Failed to get data for 'Name'".
// ReadFloat/ReadDateTime read a binary value of exactly 8 bytes (written by
// WriteFloat/WriteDateTime: IEEE 754 double, little-endian); any other length
// throws "Invalid data type". ReadBool reads an integer (true when not 0).
// Writes with no key open, or on a key opened read-only, throw "Failed to set
// data for 'Name'". The value called "" is the key's default value.
//
// Storage: one INI file per root, "HKEY_CURRENT_USER.ini" and
// "HKEY_LOCAL_MACHINE.ini", in StorageFolder() (default
// GenericConfigLocation + "/Ostrevan/registry", made 0700). Each key is one
// INI section: "k" + its case-folded path (components joined by "\"),
// encoded so that only [A-Za-z0-9.-] and "_XX" (hex of a UTF-8 byte) remain,
// e.g. [ksoftware_5Costrevan]. In a section:
//   path=<the key's path as created>           marks the key as existing
//   v<encoded case-folded value name>=<kind>:<encoded value name>:<data>
// with kind "s" (string, data as is), "i" (integer, decimal) or "b" (binary,
// hex), e.g. vpageindex=i:PageIndex:3. Every key has its section; parents are
// created with their children.
// All instances in the process share one cache per file, behind one mutex, so
// a write is seen at once by every other instance; each write is flushed to the
// file before it returns, except inside a TRegistryBatch.
//
// Reads with a default (ReadInteger(name, def) and the like) never throw: a
// missing value gives the default quietly; a value of another kind, or one
// that does not parse, gives the default and is reported once (ReportRefused).
// A file with lines that do not parse keeps its good values: the lines are
// appended to "<file>.rejected" beside it and the file is written clean.
class TRegistry
{
public:
    enum TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

    TRegistry();
    explicit TRegistry(TRootKey root);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // Relocates every root's file (tests). Empty restores the default folder.
    static void SetStorageFolder(const QString &folder);
    static QString StorageFolder();

    void SetRootKey(TRootKey root); // closes the open key
    TRootKey RootKey() const { return FRootKey; }

    bool OpenKey(const QString &path, bool canCreate);
    bool OpenKeyReadOnly(const QString &path);
    void CloseKey();
    bool KeyExists(const QString &path) const;
    bool DeleteKey(const QString &path); // with all its sub-keys
    bool HasSubKeys() const;
    // The open key's path, without a leading "\", "" when none is open.
    QString CurrentPath() const { return FCurrentPath; }
    bool IsKeyOpen() const { return FOpen; }

    bool ValueExists(const QString &name) const;
    bool DeleteValue(const QString &name);
    TRegDataType GetDataType(const QString &name) const; // rdUnknown when missing
    int GetDataSize(const QString &name) const; // bytes as Windows counts them; -1 when missing
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const; // the open key's direct sub-keys

    int ReadInteger(const QString &name) const;
    void WriteInteger(const QString &name, int value);
    QString ReadString(const QString &name) const;
    void WriteString(const QString &name, const QString &value);
    QByteArray ReadBinaryData(const QString &name) const;
    void WriteBinaryData(const QString &name, const QByteArray &value);
    double ReadFloat(const QString &name) const;
    void WriteFloat(const QString &name, double value);
    double ReadDateTime(const QString &name) const; // TDateTime: days since 1899-12-30
    void WriteDateTime(const QString &name, double value);
    bool ReadBool(const QString &name) const;
    void WriteBool(const QString &name, bool value);

    int ReadInteger(const QString &name, int defValue) const;
    QString ReadString(const QString &name, const QString &defValue) const;
    QByteArray ReadBinaryData(const QString &name, const QByteArray &defValue) const;
    double ReadFloat(const QString &name, double defValue) const;
    bool ReadBool(const QString &name, bool defValue) const;

    // A stored setting that is not used: reported once per process, on stderr
    // and to the sink a program installs (its log). The value of a name that
    // looks like a secret is not shown.
    static void ReportRefused(const QString &keyPath, const QString &name, const QString &value,
                              const QString &reason);
    void ReportRefused(const QString &name, const QString &reason) const; // the open key's stored value
    static void SetRefusalSink(std::function<void(const QString &)> sink);
    // The text ReportRefused gives (tests, error boxes).
    static QString RefusalText(const QString &keyPath, const QString &name, const QString &value,
                               const QString &reason);

private:
    QString Resolve(const QString &path) const;
    QString StoredText(const QString &name) const;
    void RefuseStored(const QString &name, const QString &expected) const;

    TRootKey FRootKey = HKEY_CURRENT_USER;
    bool FOpen = false;
    bool FReadOnly = false;
    QString FCurrentPath;
};

// Writes made on this thread while a batch lives reach the file together:
// one rewrite, one sync, at Commit() (or at the end of the outermost batch).
// A value that cannot be written costs only itself when written through
// Try(); the others are still saved. Nested batches join the outer one.
class TRegistryBatch
{
public:
    TRegistryBatch();
    ~TRegistryBatch(); // commits when Commit() was not called; reports a failure
    TRegistryBatch(const TRegistryBatch &) = delete;
    TRegistryBatch &operator=(const TRegistryBatch &) = delete;

    // Runs one write; a registry failure is reported and remembered, not raised.
    void Try(const std::function<void()> &write);
    // Writes the batch's values (outermost batch only); throws
    // ERegistryException when the file could not be written, or with the
    // first failure Try() met. The file keeps what it had before on failure.
    void Commit();
    QStringList Failures() const { return FFailures; }

private:
    bool FDone = false;
    QStringList FFailures;
};
