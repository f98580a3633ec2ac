#ifndef VELL_VELL_H
#define VELL_VELL_H
/* The library for C programs and other languages' foreign-function
 * interfaces: converting in memory both ways, reading a binary file in
 * place, and the warnings and formatting of safe editing. Plain C99; every
 * function is safe on any bytes and any arguments and never ends the process.
 * A fault is a code with the message the console programs print for it and,
 * for a text source, the line where it shows.
 *
 * Arguments: bytes given with a size may be NULL only when the size is 0, a
 * file's path must not be NULL, and an enum argument must hold one of its
 * constants. A function that gives a vell_code refuses anything else with
 * VELL_INVALID_ARGUMENT, its result empty and `*fault` filled; vell_detect
 * reads NULL bytes as none, and vell_group_find finds no group. Every pointer
 * a result is written through (`out`, `document`, `warnings`, `fault`, `key`,
 * `value`) may be NULL: the work is done, the code tells how it went, and the
 * result is dropped.
 *
 *   vell_bytes binary;
 *   vell_fault fault;
 *   if (vell_compile(text, text_size, &binary, &fault) != VELL_OK) {
 *     fprintf(stderr, "%s\n", fault.message);
 *   } else {
 *     fwrite(binary.data, 1, binary.size, out);
 *     vell_bytes_free(&binary);
 *   }
 */

#include <stddef.h>
#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The numbers are fixed: new codes are only ever added. */
typedef enum vell_code {
  VELL_OK = 0,
  /* Text sources. */
  VELL_TEXT_BLANK = 1,         /* a text of zero bytes */
  VELL_FIRST_LINE = 2,         /* the first line holds no '{', or starts with it */
  VELL_INDENTATION = 3,        /* a line shorter than its indentation (has a line) */
  VELL_VALUE_AFTER_EQUALS = 4, /* an attribute line ending at its first '=' (has a line) */
  VELL_BRACKET_COUNT = 5,      /* groups opened and closed do not match (has a line) */
  /* Either direction. */
  VELL_TOO_LARGE = 6,          /* the binary file would pass 4 GiB */
  VELL_OUT_OF_MEMORY = 7,
  /* Binary files. */
  VELL_BINARY_BLANK = 8,       /* a file of zero bytes */
  VELL_NO_ENTRIES = 9,         /* the string pool holds no string */
  VELL_DAMAGED_TOO_SHORT = 10,
  VELL_DAMAGED_POOL_START = 11,
  VELL_DAMAGED_UNTERMINATED = 12,
  VELL_DAMAGED_RECORD_OVERRUN = 13,
  VELL_DAMAGED_ROOT_SIBLING = 14,
  VELL_DAMAGED_TOO_LARGE = 15,
  /* Binary files read strictly (the default); each has a position. */
  VELL_DAMAGED_HEADER = 16,          /* the first 8 bytes are not the binary header */
  VELL_DAMAGED_OFFSET = 17,          /* a name, key or value offset names no string */
  VELL_DAMAGED_OFFSET_PAST_END = 18, /* the same past the file's end: the file is cut short */
  VELL_DAMAGED_LINK = 19,            /* a sibling or first-child link leads to no record */
  VELL_DAMAGED_STRAY_RECORD = 20,    /* a record that no link leads to */
  VELL_DAMAGED_ATTRIBUTE_COUNT = 21, /* an attribute count with its top bit set */
  VELL_NOT_TEXTABLE = 22,            /* decompiling: a string its text line would not read back */
  VELL_TEXT_SOURCE = 23,             /* a text source where a binary file is expected */
  /* An argument the function cannot take (see "Arguments" above). */
  VELL_INVALID_ARGUMENT = 98,
  /* Anything the library's C++ interface reports that none of the above names. */
  VELL_OTHER = 99
} vell_code;

typedef struct vell_fault {
  vell_code code;
  /* The line of the text source where the fault shows; 0 when it has none. */
  uint64_t line;
  /* The byte position in a binary file of the word or string at fault; 0
   * where there is no place. */
  uint64_t position;
  /* Exactly as the console programs print it ("Error: ..."), zero-terminated;
   * empty for VELL_OK. */
  char message[128];
  /* The same in the library's own words, as `vell`, Python and the language
   * server show it (the programs' one misspelling mended); zero-terminated. */
  char own_message[128];
  /* Why, beyond the message: the system's reason for a file that could not
   * be opened, or what the file shows ("the file is cut short: ..."); empty
   * where there is none. Front ends show it after the message in brackets. */
  char reason[128];
} vell_fault;

/* Bytes the library made; give them back with vell_bytes_free. */
typedef struct vell_bytes {
  char* data;
  size_t size;
} vell_bytes;

/* A view into bytes the caller owns; not zero-terminated. */
typedef struct vell_string {
  const char* data;
  size_t size;
} vell_string;

/* The library's version, "MAJOR.MINOR.PATCH". */
VELL_API const char* vell_version(void);

/* What bytes are: the one verdict every front end gives (a binary file,
 * sound or damaged, or a text source). */
typedef enum vell_form { VELL_FORM_EMPTY = 0, VELL_FORM_BINARY = 1, VELL_FORM_TEXT = 2 } vell_form;
VELL_API vell_form vell_detect(const char* bytes, size_t size);
/* vell_detect(bytes, size) == VELL_FORM_BINARY. */
VELL_API int vell_is_binary(const char* bytes, size_t size);

/* How a binary file is read. Strictly, a damaged file is a fault at its
 * byte position (an offset that names no string, a link that leads to no
 * record, a record no link reaches, a header that is not the binary header),
 * and decompiling refuses a string its text line would not read back.
 * Leniently, as the console programs read: what names nothing reads as empty. */
typedef enum vell_reading { VELL_READ_STRICT = 0, VELL_READ_LENIENT = 1 } vell_reading;

/* The bytes of a text source, exactly as read from a file, to the bytes of
 * its binary file. On VELL_OK `*out` holds the result; on a fault it is
 * empty and `*fault` (which may be NULL) says why. `text` may be NULL when
 * `size` is 0. */
VELL_API vell_code vell_compile(const char* text, size_t size, vell_bytes* out, vell_fault* fault);

/* The bytes of a binary file to the text source the programs write for it
 * (CR LF line ends), read strictly. As vell_compile otherwise. */
VELL_API vell_code vell_decompile(const char* binary, size_t size, vell_bytes* out,
                                  vell_fault* fault);
/* The same, read as `reading` says. */
VELL_API vell_code vell_decompile_read(const char* binary, size_t size, vell_reading reading,
                                       vell_bytes* out, vell_fault* fault);

/* The name the drop-a-file programs give the output of converting a file
 * named `name` (`size` bytes) whose bytes are of `form`: a binary file's
 * output drops the name's last byte ("config.txtb" -> "config.txt"), a text
 * source's appends "b". VELL_OK with `*out` filled, VELL_OUT_OF_MEMORY, or
 * VELL_INVALID_ARGUMENT. */
VELL_API vell_code vell_output_name(const char* name, size_t size, vell_form form, vell_bytes* out);

/* Frees what a conversion made and empties `*bytes`; NULL and empty bytes
 * are fine. */
VELL_API void vell_bytes_free(vell_bytes* bytes);

/* Fills `*fault` for `code` and `line`, as a conversion does (no position);
 * a number that names no code is copied with an empty message. */
VELL_API void vell_fault_describe(vell_code code, uint64_t line, vell_fault* fault);

/* A binary file read in place. Groups are numbered in document order (each
 * group before its children, children in order); the root is 0. Strings are
 * views into the caller's bytes, which must outlive the document. A document
 * is read by one thread at a time. */
typedef struct vell_document vell_document;

#define VELL_NO_GROUP 0xFFFFFFFFu

/* Checks the bytes as decompiling does, read strictly, and gives the same
 * fault for a bad file. On VELL_OK `*document` is open; close it with
 * vell_document_close. */
VELL_API vell_code vell_document_open(const char* bytes, size_t size, vell_document** document,
                                      vell_fault* fault);
/* The same, read as `reading` says. */
VELL_API vell_code vell_document_open_read(const char* bytes, size_t size, vell_reading reading,
                                           vell_document** document, vell_fault* fault);
/* Opens the binary file at `path` (UTF-8 on Windows) in place: mapped where
 * the system allows, read otherwise, and kept by the document. A file that
 * cannot be opened is VELL_OTHER with "Error: Input file could not be opened";
 * a NULL path is VELL_INVALID_ARGUMENT. */
VELL_API vell_code vell_document_load(const char* path, vell_reading reading,
                                      vell_document** document, vell_fault* fault);
VELL_API void vell_document_close(vell_document* document);

VELL_API uint32_t vell_document_group_count(const vell_document* document);

/* For a group number below the group count; VELL_NO_GROUP and empty
 * strings otherwise. */
VELL_API vell_string vell_group_name(const vell_document* document, uint32_t group);
VELL_API uint32_t vell_group_parent(const vell_document* document, uint32_t group);
VELL_API uint32_t vell_group_first_child(const vell_document* document, uint32_t group);
VELL_API uint32_t vell_group_next_sibling(const vell_document* document, uint32_t group);
VELL_API size_t vell_group_attribute_count(const vell_document* document, uint32_t group);
/* 0 for the root, 1 for its children, and so on. */
VELL_API size_t vell_group_depth(const vell_document* document, uint32_t group);
/* The group at `path` below `group` (`size` bytes, not zero-terminated):
 * names joined by '/', each step the first child of that name, or with
 * "[n]" after the name the n-th child of that name from 0
 * ("level/enemy[1]"); a backslash takes the next character as part of the
 * name ("x\/y" is the one name "x/y"); the empty path is `group` itself.
 * VELL_NO_GROUP when a step names nothing. As vell::Group::find. */
VELL_API uint32_t vell_group_find(const vell_document* document, uint32_t group, const char* path,
                                  size_t size);
/* The path of `group` from the root, as vell_group_find takes it back to
 * this group alone: each name with '\\', '/' and '[' escaped by a backslash,
 * and "[n]" after it where siblings share the name ("level/enemy[1]") or
 * the name is empty ("[0]"); empty for the root. VELL_OK with `*out` filled (give it back with
 * vell_bytes_free), VELL_OTHER for no such group, VELL_OUT_OF_MEMORY. As
 * vell::Group::path. */
VELL_API vell_code vell_group_path(const vell_document* document, uint32_t group, vell_bytes* out);
/* The attribute at `index` (in order) of `group`: 1 and its key and value,
 * or 0 when there is none. Reading a group's attributes in order costs
 * the same for each. */
VELL_API int vell_group_attribute(const vell_document* document, uint32_t group, size_t index,
                                  vell_string* key, vell_string* value);

/* Safe editing: the library's warnings about a text source (vell_lint) or a
 * binary file (vell_verify), and the text with its plainest slips mended
 * (vell_format). The numbers are fixed: new kinds are only ever added. */
typedef enum vell_warning_kind {
  VELL_WARNING_INDENTATION = 1,  /* not indented 3 spaces per level (format mends it) */
  VELL_WARNING_SEPARATOR = 2,    /* an '=' without one space each side (format mends it) */
  VELL_WARNING_TERMINATOR = 3,   /* no " ;" or " {" at the end (format mends it) */
  VELL_WARNING_EDGE_SPACE = 4,   /* a name, key or value beginning or ending with a space */
  VELL_WARNING_IGNORED_TEXT = 5, /* a line the reader ignores, or text beside a brace */
  VELL_WARNING_BRACE_IN_LINE = 6,
  VELL_WARNING_KEYWORD = 7,
  VELL_WARNING_ROOT_NAME = 8,
  VELL_WARNING_OFFSET_NAMES_NO_STRING = 9, /* binary files */
  VELL_WARNING_OFFSET_PAST_END = 10,
  VELL_WARNING_LINK_OUTSIDE_RECORDS = 11,
  VELL_WARNING_NOT_TEXTABLE = 12, /* a string the text form cannot carry */
  VELL_WARNING_NOTE_HOLDS_DATA = 13, /* a "#" or "//" note holding "{", "}" or "=": read as data */
  VELL_WARNING_LEFT_OPEN = 14, /* a group never closed; the message says where its "}" belongs */
  VELL_WARNING_OTHER = 99
} vell_warning_kind;

typedef struct vell_warning {
  vell_warning_kind kind;
  uint64_t line;      /* text sources: the line, from 1; binary files: 0 */
  uint64_t column;    /* text sources: the byte in the line, from 1; binary files: 0 */
  uint64_t position;  /* binary files: the file position of the word at fault; texts: 0 */
  vell_string message; /* what will be read and what to write instead; owned by the list */
  int mended_by_format;
  /* The line as format writes it, without a line end, where format mends
   * it and its indentation is at most 48 spaces (16 levels); empty
   * otherwise (vell_warnings_mended gives every mended line). Owned by the
   * list. */
  vell_string replacement;
} vell_warning;

typedef struct vell_warnings vell_warnings;

/* The warnings for a text source, in line order, at most one a line. Fails
 * only when memory runs out. On VELL_OK `*warnings` is a list to free with
 * vell_warnings_free. */
VELL_API vell_code vell_lint(const char* text, size_t size, vell_warnings** warnings,
                             vell_fault* fault);
/* The warnings for a binary file, in file order; fails with the fault opening
 * the file gives when it cannot be read at all. */
VELL_API vell_code vell_verify(const char* binary, size_t size, vell_warnings** warnings,
                               vell_fault* fault);
/* What `vell check` reports, for bytes of either form as vell_detect judges
 * them: the fault (compiling's for a text, strict reading's for a binary
 * file) as the code and `*fault`, and the warnings besides it in
 * `*warnings`, also when there is a fault (NULL only when memory runs out). */
VELL_API vell_code vell_check(const char* bytes, size_t size, vell_warnings** warnings,
                              vell_fault* fault);
VELL_API size_t vell_warnings_count(const vell_warnings* warnings);
/* The warning at `index`: 1 and `*warning` filled, or 0 past the end. */
VELL_API int vell_warnings_get(const vell_warnings* warnings, size_t index, vell_warning* warning);
/* The line format writes for the warning at `index`, in two parts: its
 * indentation as a count of spaces and what follows it (owned by the list).
 * 1, or 0 past the end or where format mends nothing. A deeply nested text's
 * list stays as small as the text: the spaces are never stored. */
VELL_API int vell_warnings_mended(const vell_warnings* warnings, size_t index, uint64_t* indent,
                                  vell_string* content);
VELL_API void vell_warnings_free(vell_warnings* warnings);

/* The text with every indentation, separator and terminator slip rewritten as
 * it evidently means; every other byte stays. Fails as compiling does when
 * the text is blank, its first line has no place for the brace, or its
 * brackets do not balance. */
VELL_API vell_code vell_format(const char* text, size_t size, vell_bytes* out, vell_fault* fault);

#ifdef __cplusplus
}
#endif

#endif
