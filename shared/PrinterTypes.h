#pragma once

#include <QString>

// Texts of fiscal-storage codes for the report lines.

// Document type as the find-document answer codes it (the driver's
// DocumentType after FNFindDocument); resource texts through GetRes.
QString FNFindDocumentTypeToStr(int DocType);
// Document type as the fiscal-storage status codes it (FNCurrentDocument
// after FNGetStatus); resource texts through GetRes.
QString FNStatusDocumentTypeToStr(int DocType);
// Fiscal-storage error code; plain Russian texts, never translated.
QString GetFNErrorDescription(int Code);
