/*
 * QxOffice's request records: the packed records a caller fills for the
 * spreadsheet export (SpreadsheetRequest, with its CellFont) and the mail
 * merge (MailMergeRequest, with its MergeMailRecord), their sizes and
 * offsets held fixed.  qxoffice.h includes it and says what each operation
 * does with them; the units that carry the operations out need only these.
 */
#ifndef QXOFFICE_REQUESTS_H
#define QXOFFICE_REQUESTS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* A font (44 bytes). */
typedef struct CellFont {
  char faceName[32]; /*  0  NUL-ended face name ("Arial") */
  uint32_t style;    /* 32  bit 0 bold, bit 1 italic, bit 2 underline; other bits ignored */
  uint32_t size;     /* 36  tenths of a point: 100 = 10 pt */
  int32_t color;     /* 40  Windows RGB value 0x00BBGGRR: red in the low byte (0x0000FF is red) */
} CellFont;

/*
 * The request record (2,464 bytes, packed: no gaps; byte offsets at left).
 * Callers in other languages lay it out from these offsets.
 *
 *    0 handle        connection handle: set by operation 2, cleared to 0 by a
 *                    successful operation 3; 0 = no connection
 *    2 operation     1..13 (below)
 *    6 workbookPath  where operation 2 saves the workbook: the exact path,
 *                    whatever its extension
 *  266 cellText      text written to the cells (operations 7, 8), read as
 *                    typed into a spreadsheet (see "Typed text" below)
 *  522 cellFont      font of the cells (operations 7, 9)
 *  566 alignment     horizontal alignment of the cells (operations 7..9):
 *                    1 left, 2 right, 3 centre; any other value keeps it
 *  570 row           first row (1-based); also the row of operations 10, 11
 *  574 column        first column (1-based, 1..256)
 *  578 lastColumn    last column of a range; 0 or 1 = none
 *  582 lastRow       last row of a range; 0 or 1 = none
 *  586 sheetNumber   1-based worksheet number (operation 6)
 *  590 (4 bytes)     not read
 *  594 sheetFont     font of every column of a new worksheet (operations 2, 4)
 *  638 (4 bytes)     not read
 *  642 borderEdges   edges drawn by operation 13 (bits below)
 *  646 borderStyle   line style 1..8 (table below)
 *  650 borderWeight  weight 1..4 (table below)
 *  654 borderColor   Windows RGB value of the lines
 *  658 (4 bytes)     not read
 *  662 widthStart    per entry: start position of the column's text
 * 1174 widthEnd      per entry: end position of the column's text
 * 1686 widthColumn   per entry: 1-based column number
 * 2198 widthUsed     per entry: non-zero while the list goes on; the first
 *                    zero (or the 256th entry) ends it
 * 2454 (6 bytes)     not read
 * 2460 handOver      operation 3: non-zero hands the workbook to the user,
 *                    zero just closes it
 *
 * A cell range runs from (row, column) to (lastRow, lastColumn) when either
 * of those is 2 or more, else it is the one cell; its corners may come in any
 * order.  Rows run 1..1,048,576 and columns 1..256 (A..IV).  A first cell
 * outside them fails the operation; so does a far corner outside them, and
 * the user is told which corner it was.  Either way nothing is written.
 */
typedef struct SpreadsheetRequest {
  uint16_t handle;
  int32_t operation;
  char workbookPath[260];
  char cellText[256];
  CellFont cellFont;
  int32_t alignment;
  int32_t row;
  int32_t column;
  int32_t lastColumn;
  int32_t lastRow;
  int32_t sheetNumber;
  uint8_t reserved1[4];
  CellFont sheetFont;
  uint8_t reserved2[4];
  uint32_t borderEdges;
  int32_t borderStyle;
  int32_t borderWeight;
  int32_t borderColor;
  uint8_t reserved3[4];
  int16_t widthStart[256];
  int16_t widthEnd[256];
  int16_t widthColumn[256];
  uint8_t widthUsed[256];
  uint8_t reserved4[6];
  int32_t handOver;
} SpreadsheetRequest;

#pragma pack(pop)

#ifdef __cplusplus
#define QXOFFICE_STATIC_ASSERT static_assert
#else
#define QXOFFICE_STATIC_ASSERT _Static_assert
#endif
QXOFFICE_STATIC_ASSERT(sizeof(CellFont) == 44, "CellFont is 44 bytes");
QXOFFICE_STATIC_ASSERT(offsetof(CellFont, style) == 32 && offsetof(CellFont, size) == 36 &&
                           offsetof(CellFont, color) == 40,
                       "CellFont layout");
QXOFFICE_STATIC_ASSERT(sizeof(SpreadsheetRequest) == 2464, "SpreadsheetRequest is 2464 bytes");
QXOFFICE_STATIC_ASSERT(offsetof(SpreadsheetRequest, operation) == 2 &&
                           offsetof(SpreadsheetRequest, workbookPath) == 6 &&
                           offsetof(SpreadsheetRequest, cellText) == 266 &&
                           offsetof(SpreadsheetRequest, cellFont) == 522 &&
                           offsetof(SpreadsheetRequest, alignment) == 566 &&
                           offsetof(SpreadsheetRequest, row) == 570 &&
                           offsetof(SpreadsheetRequest, column) == 574 &&
                           offsetof(SpreadsheetRequest, lastColumn) == 578 &&
                           offsetof(SpreadsheetRequest, lastRow) == 582 &&
                           offsetof(SpreadsheetRequest, sheetNumber) == 586 &&
                           offsetof(SpreadsheetRequest, sheetFont) == 594 &&
                           offsetof(SpreadsheetRequest, borderEdges) == 642 &&
                           offsetof(SpreadsheetRequest, borderStyle) == 646 &&
                           offsetof(SpreadsheetRequest, borderWeight) == 650 &&
                           offsetof(SpreadsheetRequest, borderColor) == 654 &&
                           offsetof(SpreadsheetRequest, widthStart) == 662 &&
                           offsetof(SpreadsheetRequest, widthEnd) == 1174 &&
                           offsetof(SpreadsheetRequest, widthColumn) == 1686 &&
                           offsetof(SpreadsheetRequest, widthUsed) == 2198 &&
                           offsetof(SpreadsheetRequest, handOver) == 2460,
                       "SpreadsheetRequest layout");
#undef QXOFFICE_STATIC_ASSERT

#pragma pack(push, 1)

/* The e-mail part of a mail-merge request (325 bytes, packed). */
typedef struct MergeMailRecord {
  char subject[256];          /*   0  the messages' subject */
  char addressFieldName[65];  /* 256  the data-source field holding each record's e-mail address */
  int32_t attach;             /* 321  1: the merged document goes as a .docx attachment; else as the text */
} MergeMailRecord;

/*
 * The mail-merge request (796 bytes on 64-bit systems, packed; byte offsets
 * at left).
 *
 *    0 suppressBlankLines  non-zero: a paragraph whose merge fields are all
 *                          empty and that holds nothing else but blanks is
 *                          left out of the merged records (operations 4..6)
 *    4 mainDocumentPath    the main document (.docx)
 *  264 dataSourcePath      the data source: a text file whose first line
 *                          names the fields, values separated by commas or
 *                          tabs (quotes as in RFC 4180), UTF-8
 *  524 dataSourceName      out: operation 7 writes the path of the main
 *                          document's data source here (at most 259
 *                          characters, the rest of the field zeroed)
 *  784 operation           1..7 (below)
 *  788 mailRecord          the e-mail part (operation 6); not read otherwise
 */
typedef struct MailMergeRequest {
  int32_t suppressBlankLines;
  char mainDocumentPath[260];
  char dataSourcePath[260];
  char dataSourceName[260];
  int32_t operation;
  MergeMailRecord* mailRecord;
} MailMergeRequest;

#pragma pack(pop)

#ifdef __cplusplus
#define QXOFFICE_STATIC_ASSERT static_assert
#else
#define QXOFFICE_STATIC_ASSERT _Static_assert
#endif
QXOFFICE_STATIC_ASSERT(sizeof(MergeMailRecord) == 325 && offsetof(MergeMailRecord, addressFieldName) == 256 &&
                           offsetof(MergeMailRecord, attach) == 321,
                       "MergeMailRecord layout");
QXOFFICE_STATIC_ASSERT(offsetof(MailMergeRequest, mainDocumentPath) == 4 &&
                           offsetof(MailMergeRequest, dataSourcePath) == 264 &&
                           offsetof(MailMergeRequest, dataSourceName) == 524 &&
                           offsetof(MailMergeRequest, operation) == 784 &&
                           offsetof(MailMergeRequest, mailRecord) == 788 &&
                           sizeof(MailMergeRequest) == 788 + sizeof(void*),
                       "MailMergeRequest layout");
#undef QXOFFICE_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* QXOFFICE_REQUESTS_H */
