/* The C interface from a C program: conversions both ways, every fault as
 * its code, line and message, and a document walked by group numbers. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vell/vell.h>

/* Drives the library through its C functions and compares results with exact codes, texts, numbers
   and bytes. Each test function builds or reads its own input, frees what it was given and reports
   through CHECK or a direct print, both of which add to this one counter. A failed check does not
   end its test, so functions return by themselves where a later step needs what an earlier one
   made. main runs the tests in turn and makes the exit status from the counter. */
static int failures = 0;

/* A string literal as bytes: its characters, zero bytes inside included. */
#define BYTES(literal) literal, sizeof(literal) - 1

/* The condition is evaluated exactly once and often holds the library call under test, so a CHECK
   cannot be compiled out without dropping the call. The do-while makes the macro one statement,
   usable after an if without braces. `what` is printed as an argument, never as a format, so it
   may hold percent signs. */
#define CHECK(condition, what)                                                   \
  do {                                                                           \
    if (!(condition)) {                                                          \
      fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
      ++failures;                                                                \
    }                                                                            \
  } while (0)

/* Sizes are compared first, so memcmp reads no further than either string and `s` needs no
   terminating zero. `expected` ends at its first zero byte, so it cannot describe a string that
   holds one. */
static int same(vell_string s, const char* expected) {
  return s.size == strlen(expected) && memcmp(s.data, expected, s.size) == 0;
}

/* Returns the file's bytes in memory the caller frees, or NULL. The bytes are not zero-terminated:
   use `*size`. When the file cannot be opened `*size` is left as it was, which is why callers
   start it at 0. */
static char* readFile(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  char* bytes;
  long length;
  if (!file) return NULL;
  /* The length is the position at the end of the file. Binary mode makes that position a byte
     count and keeps \r\n as it is, which the byte-for-byte comparison in roundTrip depends on. */
  fseek(file, 0, SEEK_END);
  length = ftell(file);
  fseek(file, 0, SEEK_SET);
  /* The extra byte keeps the request above zero for an empty file, since malloc(0) may return NULL
     and would look like a failure. */
  bytes = (char*)malloc((size_t)length + 1);
  if (bytes && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
    free(bytes);
    bytes = NULL;
  }
  /* Reached after a failed allocation or a short read too, so the file is closed on each path that
     opened it. */
  fclose(file);
  *size = (size_t)length;
  return bytes;
}

/* A text nested 30000 groups deep with no indentation: its warnings hold a
 * fixed multiple of its bytes (each once held its mended line of 3 spaces a
 * level), every mended line is still given whole by its parts, and format
 * refuses it at line 103, the first it would indent more than 300 spaces
 * past the line's own length. */
static void deepNesting(void) {
  /* An enum constant rather than a variable, so it is a compile-time number in C. It is cast to
     size_t or uint64_t where it enters a size or an indent. */
  enum { kDepth = 30000 };
  size_t size = 0, i, held = 0;
  /* The exact size: 9 bytes for the root line, 4 for each opening line, 2 for each closing line
     and 2 for the root's bracket, 180011 in all. No room is left for a terminating zero, as the
     library is given the size. */
  char* text = (char*)malloc(9 + 6 * (size_t)kDepth + 2);
  vell_warnings* warnings = NULL;
  vell_warning warning;
  vell_bytes formatted;
  vell_fault fault;
  uint64_t indent = 0;
  vell_string content;
  if (!text) return;
  memcpy(text, "XMLB r {\n", 9);
  size = 9;
  for (i = 0; i < kDepth; ++i, size += 4) memcpy(text + size, "g {\n", 4);
  for (i = 0; i < kDepth; ++i, size += 2) memcpy(text + size, "}\n", 2);
  memcpy(text + size, "}\n", 2);
  size += 2;

  CHECK(vell_lint(text, size, &warnings, &fault) == VELL_OK, "a deep text lints");
  CHECK(vell_warnings_count(warnings) == kDepth, "each opening line");
  /* The getter's result ends the loop: it returns 0 for the first index past the last warning. */
  for (i = 0; vell_warnings_get(warnings, i, &warning); ++i) {
    held += warning.message.size + warning.replacement.size;
  }
  /* The limit is 40 * 180011, about 7.2 million bytes. Replacements written out in full would need
     3 + 6 + ... + 90000 spaces, about 1350 million, so the check fails clearly if they come back. */
  CHECK(held < 40 * size, "the warnings hold a fixed multiple of the text");
  CHECK(vell_warnings_get(warnings, 1, &warning) && warning.line == 3 &&
            same(warning.replacement, "      g {"),
        "a shallow mended line whole");
  CHECK(vell_warnings_mended(warnings, 1, &indent, &content) && indent == 6 &&
            same(content, "g {"),
        "and in its parts");
  CHECK(vell_warnings_get(warnings, kDepth - 1, &warning) && warning.line == kDepth + 1 &&
            warning.mended_by_format && warning.replacement.size == 0,
        "a deep one not written out");
  CHECK(vell_warnings_mended(warnings, kDepth - 1, &indent, &content) &&
            indent == 3 * (uint64_t)kDepth && same(content, "g {"),
        "but given in its parts");
  /* Valid indexes run from 0 to kDepth - 1, so kDepth itself is the first one refused. */
  CHECK(!vell_warnings_mended(warnings, kDepth, &indent, &content), "past the last warning");
  vell_warnings_free(warnings);

  CHECK(vell_format(text, size, &formatted, &fault) == VELL_INDENTATION && fault.line == 103 &&
            formatted.data == NULL,
        "format refuses to indent it");
  free(text);
}

/* The shipped example compiles and decompiles back to its own bytes; the
 * binary is recognised by its header and the text is not. */
static void roundTrip(const char* examplePath) {
  size_t size = 0;
  char* text = readFile(examplePath, &size);
  vell_bytes binary, again;
  vell_fault fault;
  CHECK(text != NULL, "the example is readable");
  if (!text) return;
  CHECK(vell_compile(text, size, &binary, &fault) == VELL_OK, "the example compiles");
  CHECK(fault.code == VELL_OK && fault.message[0] == '\0', "success leaves no message");
  CHECK(vell_is_binary(binary.data, binary.size), "a compiled file starts with the header");
  CHECK(!vell_is_binary(text, size), "a text does not");
  /* Fewer bytes than a whole header still count as binary, so a truncated file is reported as
     damaged and not parsed as text. */
  CHECK(vell_is_binary(binary.data, 7), "seven bytes of the header are a binary file cut short");
  CHECK(vell_detect(text, size) == VELL_FORM_TEXT && vell_detect(binary.data, binary.size) ==
                                                         VELL_FORM_BINARY &&
            vell_detect(NULL, 0) == VELL_FORM_EMPTY,
        "one verdict on each form");
  /* The fault pointer is optional; the returned code carries the verdict alone. */
  CHECK(vell_decompile(binary.data, binary.size, &again, NULL) == VELL_OK, "it decompiles");
  CHECK(again.size == size && memcmp(again.data, text, size) == 0, "byte for byte");
  vell_bytes_free(&binary);
  vell_bytes_free(&again);
  CHECK(binary.data == NULL && binary.size == 0, "freeing empties");
  /* Freeing sets the pointer to NULL and the size to 0, which makes a second free of the same
     struct harmless. A NULL struct pointer is accepted as well. */
  vell_bytes_free(&binary);
  vell_bytes_free(NULL);
  free(text);
}

struct FaultCase {
  const char* input;
  size_t size;
  int binary;
  vell_code code;
  uint64_t line;
  const char* message;
};

static void faults(void) {
  /* The word at byte 8 is 0x18 = 24, where "r" starts, and the word at byte 12 is the sibling
     link, which a root must not have. The array's own terminating zero ends the string "r", so the
     full sizeof, 26, is passed rather than sizeof - 1. */
  static const char rootSibling[] =
      "\xB1\x11\0\0\1\0\0\0" "\x18\0\0\0" "\x08\0\0\0" "\xFF\xFF\xFF\xFF" "\0\0\0\0" "r";
  /* The binary cases differ in the pool start at byte 8. 8 is refused as out of range; 12 in a
     12-byte file leaves no entries; 12 in a 13-byte file makes "x" an unterminated string; 16
     leaves only 8 bytes for the record that begins at byte 8. The position table further down
     refers to these cases by index, so new ones belong at the end. */
  static const struct FaultCase cases[] = {
      {BYTES(""), 0, VELL_TEXT_BLANK, 0, "Error: Input file is blank"},
      {BYTES("no bracket\r\n"), 0, VELL_FIRST_LINE, 1,
       "Error: Check first line for opening bracket placement"},
      {BYTES("X r {\n   a {\n b {\n}\n}\n}\n"), 0, VELL_INDENTATION, 3,
       "Error: Check line 3 for indentation"},
      {BYTES("X r {\nkey =\n}\n"), 0, VELL_VALUE_AFTER_EQUALS, 2,
       "Error: Check line 2 for a value after the equals sign"},
      {BYTES("X r {\n}\n}\n"), 0, VELL_BRACKET_COUNT, 3,
       "Error: Number of opening barckets does not match number of closing brackets"},
      {BYTES(""), 1, VELL_BINARY_BLANK, 0, "Error: Input file blank"},
      {"\xB1\x11\0\0\1", 5, 1, VELL_DAMAGED_TOO_SHORT, 0,
       "Error: Input file is damaged (shorter than 12 bytes)"},
      {"\xB1\x11\0\0\1\0\0\0\x08\0\0\0\0", 13, 1, VELL_DAMAGED_POOL_START, 0,
       "Error: Input file is damaged (string pool start out of range)"},
      {"\xB1\x11\0\0\1\0\0\0\x0C\0\0\0x", 13, 1, VELL_DAMAGED_UNTERMINATED, 0,
       "Error: Input file is damaged (last string not terminated)"},
      {"\xB1\x11\0\0\1\0\0\0\x0C\0\0\0", 12, 1, VELL_NO_ENTRIES, 0,
       "Error: No entries in output file"},
      {"\xB1\x11\0\0\1\0\0\0\x10\0\0\0\0\0\0\0r", 18, 1, VELL_DAMAGED_RECORD_OVERRUN, 0,
       "Error: Input file is damaged (group record runs into the string pool)"},
      {rootSibling, sizeof rootSibling, 1, VELL_DAMAGED_ROOT_SIBLING, 0,
       "Error: Input file is damaged (root group has a sibling)"},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const struct FaultCase* c = &cases[i];
    /* Starts filled, so finding it empty afterwards proves that the call cleared it and did not
       merely leave it alone. */
    vell_bytes out = {(char*)"untouched", 9};
    vell_fault fault;
    vell_code code = c->binary ? vell_decompile(c->input, c->size, &out, &fault)
                               : vell_compile(c->input, c->size, &out, &fault);
    /* Its address serves as a pointer that is neither NULL nor a document. If opening fails
       without writing its result, the NULL check below sees this address and reports it. It must
       not be closed or read. */
    static char sentinel;
    vell_document* document = (vell_document*)(void*)&sentinel;
    /* The returned code and the code inside the fault must agree, so each is compared. A direct
       print is used here, as CHECK could not show the values that came back. */
    if (code != c->code || fault.code != c->code || fault.line != c->line ||
        strcmp(fault.message, c->message) != 0) {
      fprintf(stderr, "case %u: got %d, line %lu, \"%s\"; expected %d, line %lu, \"%s\"\n",
              (unsigned)i, (int)code, (unsigned long)fault.line, fault.message, (int)c->code,
              (unsigned long)c->line, c->message);
      ++failures;
    }
    CHECK(out.data == NULL && out.size == 0, "a fault leaves the output empty");
    if (c->binary) {
      /* Opening in place refuses the same bytes with the same fault. */
      vell_fault opened;
      CHECK(vell_document_open(c->input, c->size, &document, &opened) == c->code,
            "opening gives the decompiling fault");
      CHECK(document == NULL && strcmp(opened.message, c->message) == 0,
            "no document, the same message");
    }
  }
  /* A binary file's fault says where: the pool's start word, the last
   * string's start, the record that runs into the pool, the root's sibling word. */
  {
    /* Pairs an index into `cases` with the byte position expected. For example {8, 12} is the
       unterminated string, which starts at byte 12, right after the pool start word. */
    static const struct {
      size_t caseIndex;
      uint64_t position;
    } where[] = {{7, 8}, {8, 12}, {10, 8}, {11, 12}};
    for (i = 0; i < sizeof where / sizeof where[0]; ++i) {
      const struct FaultCase* c = &cases[where[i].caseIndex];
      vell_fault fault;
      /* With no place for the output the call still fills the fault, and the code can be ignored
         because the loop above has checked it. */
      vell_decompile(c->input, c->size, NULL, &fault);
      if (fault.position != where[i].position) {
        fprintf(stderr, "\"%s\" at byte %lu, expected %lu\n", fault.message,
                (unsigned long)fault.position, (unsigned long)where[i].position);
        ++failures;
      }
    }
  }
  /* A NULL fault is fine; the code still tells. */
  CHECK(vell_compile(NULL, 0, NULL, NULL) == VELL_TEXT_BLANK, "no places to report to");
}

/* Described codes give the programs' texts, also those no small input shows. */
static void describedCodes(void) {
  vell_fault fault;
  /* The message is built from the code and line alone, so faults that would need gigabytes of
     input or exhausted memory can be checked without causing them. */
  vell_fault_describe(VELL_OUT_OF_MEMORY, 0, &fault);
  CHECK(strcmp(fault.message, "Error: Not enough memory to convert the input file") == 0,
        "out of memory");
  vell_fault_describe(VELL_TOO_LARGE, 0, &fault);
  CHECK(strcmp(fault.message, "Error: Output file would exceed 4 GiB") == 0, "too large");
  vell_fault_describe(VELL_DAMAGED_TOO_LARGE, 0, &fault);
  CHECK(strcmp(fault.message, "Error: Input file is damaged (larger than 4 GiB)") == 0,
        "damaged, too large");
  /* The largest 64-bit value has 20 digits, the longest a line number can be, so this shows that
     the message buffer holds it without cutting the text. */
  vell_fault_describe(VELL_INDENTATION, 18446744073709551615u, &fault);
  CHECK(strcmp(fault.message, "Error: Check line 18446744073709551615 for indentation") == 0,
        "the largest line number fits");
  /* The fault still holds the previous message here, so an empty one shows that describing VELL_OK
     clears it. */
  vell_fault_describe(VELL_OK, 0, &fault);
  CHECK(fault.code == VELL_OK && fault.message[0] == '\0', "no fault, no message");
}

/* Beside the programs' message, the library's own wording and the reason,
 * as the other front ends show them. */
static void ownWordsAndReasons(void) {
  static const char text[] = "XMLB r {\n}\n}\n";
  vell_bytes out;
  vell_fault fault;
  CHECK(vell_compile(text, sizeof text - 1, &out, &fault) == VELL_BRACKET_COUNT, "bracket count");
  /* message and own_message differ in one word, "barckets" against "brackets". Both are compared
     exactly, so the two spellings must stay as they are here. */
  CHECK(strcmp(fault.message, "Error: Number of opening barckets does not match number of "
                              "closing brackets") == 0,
        "the programs' message as they print it");
  CHECK(strcmp(fault.own_message, "Error: Number of opening brackets does not match number of "
                                  "closing brackets") == 0,
        "the library's own wording");
  CHECK(strcmp(fault.reason, "the root group closed at line 2; this closing line has no group "
                             "to close") == 0,
        "the reason names the line that closed the root");
  /* A file cut inside its pool says so in its reason. */
  CHECK(vell_decompile("\xB1\x11\0\0\1\0\0\0\x0C\0\0\0x", 13, &out, &fault) ==
            VELL_DAMAGED_UNTERMINATED,
        "unterminated");
  CHECK(strstr(fault.reason, "cut short") != NULL, "a cut file's reason says it is cut short");
  /* The same fault struct is reused after a failure that filled its texts, so empty strings prove
     that success resets them. 11 is the text's length without its terminating zero. Only this call
     leaves output to free. */
  CHECK(vell_compile("XMLB r {\n}\n", 11, &out, &fault) == VELL_OK, "sound text");
  CHECK(fault.message[0] == '\0' && fault.own_message[0] == '\0' && fault.reason[0] == '\0',
        "success clears every text");
  vell_bytes_free(&out);
}

/* The layout example's tree: cfg (mode = fast) { item (id = 1) { sub, sub (id = 2) },
 * item (mode = slow) }, walked by numbers, links and attributes. */
static void document(const char* layoutPath) {
  size_t size = 0;
  char* text = readFile(layoutPath, &size);
  vell_bytes binary;
  vell_document* doc = NULL;
  vell_string key, value;
  uint32_t item, sub;
  /* The && keeps vell_compile from running on a NULL text. The return that follows then leaves
     before `binary`, which would be unset, is used. */
  CHECK(text != NULL && vell_compile(text, size, &binary, NULL) == VELL_OK, "example compiles");
  if (!text) return;
  CHECK(vell_document_open(binary.data, binary.size, &doc, NULL) == VELL_OK, "it opens");
  /* Groups are numbered in document order, a parent before its children: cfg 0, the first item 1,
     its two subs 2 and 3, the second item 4. The numbers in the checks below all follow from this. */
  CHECK(vell_document_group_count(doc) == 5, "five groups");
  CHECK(same(vell_group_name(doc, 0), "cfg") && vell_group_parent(doc, 0) == VELL_NO_GROUP,
        "the root is 0 and has no parent");
  CHECK(vell_group_attribute_count(doc, 0) == 1 &&
            vell_group_attribute(doc, 0, 0, &key, &value) && same(key, "mode") &&
            same(value, "fast"),
        "the root's attribute");
  /* `item` and `sub` are reused as the walk goes on, so each step depends on the ones before it:
     down to 2, across to 3, then from item 1 across to 4. */
  item = vell_group_first_child(doc, 0);
  CHECK(item == 1 && same(vell_group_name(doc, item), "item"), "first child in document order");
  sub = vell_group_first_child(doc, item);
  CHECK(sub == 2 && vell_group_first_child(doc, sub) == VELL_NO_GROUP, "a leaf");
  sub = vell_group_next_sibling(doc, sub);
  CHECK(sub == 3 && vell_group_parent(doc, sub) == item, "second sub, child of the first item");
  CHECK(vell_group_attribute(doc, sub, 0, &key, &value) && same(key, "id") && same(value, "2"),
        "the second sub's attribute");
  CHECK(vell_group_next_sibling(doc, sub) == VELL_NO_GROUP, "last of its siblings");
  item = vell_group_next_sibling(doc, item);
  CHECK(item == 4 && vell_group_parent(doc, item) == 0, "the second item follows the subtree");
  CHECK(vell_group_attribute(doc, item, 0, &key, &value) && same(value, "slow"), "mode = slow");
  /* Back to an earlier group's attribute after reading another's. */
  CHECK(vell_group_attribute(doc, 1, 0, &key, &value) && same(key, "id") && same(value, "1"),
        "the first item's attribute read again");
  CHECK(!vell_group_attribute(doc, 1, 1, &key, &value), "past the last attribute");
  /* Five is the first number out of range. VELL_NO_GROUP may itself be passed as a group, so the
     result of a failed step can go into the next call without a test in between. */
  CHECK(vell_group_parent(doc, 5) == VELL_NO_GROUP && vell_group_name(doc, 99).size == 0 &&
            vell_group_attribute_count(doc, VELL_NO_GROUP) == 0,
        "numbers past the last group name nothing");
  CHECK(vell_group_depth(doc, 0) == 0 && vell_group_depth(doc, 3) == 2 &&
            vell_group_depth(doc, 4) == 1,
        "depths");
  /* The path's length is passed separately, 8 for "item/sub". Without an index a step takes the
     first child of that name: item is 1, then sub is 2. Starting from group 1 the same sub is
     found by "sub" alone. */
  CHECK(vell_group_find(doc, 0, "item/sub", 8) == 2 && vell_group_find(doc, 1, "sub", 3) == 2 &&
            vell_group_find(doc, 0, "item/none", 9) == VELL_NO_GROUP &&
            vell_group_find(doc, 99, "item", 4) == VELL_NO_GROUP,
        "paths, the first match at each step");
  /* Indexes count from 0 among siblings of the same name. item[1] is the second item, group 4;
     item/sub[1] is item 1 and then its second sub, group 3; item[2] would be a third item and
     finds nothing. */
  CHECK(vell_group_find(doc, 0, "item[1]", 7) == 4 && vell_group_find(doc, 0, "item/sub[1]", 11) == 3 &&
            vell_group_find(doc, 0, "item[0]/sub[1]", 14) == 3 &&
            vell_group_find(doc, 0, "item[2]", 7) == VELL_NO_GROUP,
        "paths, the n-th child of a name");
  {
    /* Each group's path, and find() from the root takes every one back to
     * its group (the root's own path is empty). */
    static const char* const paths[] = {"", "item[0]", "item[0]/sub[0]", "item[0]/sub[1]",
                                        "item[1]"};
    uint32_t group;
    vell_bytes path;
    /* `paths` is indexed by group number, so it needs one entry for each group of the layout
       example, in document order. A path carries an index on each step even where the name is
       unique, as in the sub-free "item[1]". */
    for (group = 0; group < vell_document_group_count(doc); ++group) {
      CHECK(vell_group_path(doc, group, &path) == VELL_OK && path.size == strlen(paths[group]) &&
                memcmp(path.data, paths[group], path.size) == 0,
            "a group's path");
      CHECK(vell_group_find(doc, 0, path.data, path.size) == group, "the path finds its group");
      vell_bytes_free(&path);
    }
    /* The refused call also sets `path` to empty, so there is nothing to free after it. */
    CHECK(vell_group_path(doc, 99, &path) == VELL_OTHER && path.data == NULL && path.size == 0,
          "no path for a number past the last group");
  }
  /* The document is closed before the bytes it was opened over are freed, because it reads them in
     place. */
  vell_document_close(doc);
  vell_document_close(NULL);
  vell_bytes_free(&binary);
  free(text);
}

/* A group with many attributes, read in order and out of order. */
static void manyAttributes(void) {
  /* The longest line, "k299 = v299 ;" with its newline, takes 14 bytes, so 300 lines need at most
     4200 and the buffer has room to spare. A higher count or longer names need this checked again. */
  char text[8192];
  size_t used = 0, i;
  vell_bytes binary;
  vell_document* doc = NULL;
  vell_string key, value;
  int inOrder = 1;
  char expected[32];
  used += (size_t)sprintf(text + used, "X r {\n");
  /* sprintf returns the length without the terminating zero, so each line begins on the zero of
     the one before and `used` ends as the exact text size. */
  for (i = 0; i < 300; ++i) used += (size_t)sprintf(text + used, "k%u = v%u ;\n", (unsigned)i, (unsigned)i);
  used += (size_t)sprintf(text + used, "}\n");
  CHECK(vell_compile(text, used, &binary, NULL) == VELL_OK, "compiles");
  CHECK(vell_document_open(binary.data, binary.size, &doc, NULL) == VELL_OK, "opens");
  CHECK(vell_group_attribute_count(doc, 0) == 300, "300 attributes");
  /* The 300 reads are folded into one flag, so a fault in the walk prints one line and not
     hundreds. */
  for (i = 0; i < 300; ++i) {
    sprintf(expected, "v%u", (unsigned)i);
    if (!vell_group_attribute(doc, 0, i, &key, &value) || !same(value, expected)) inOrder = 0;
  }
  CHECK(inOrder, "in order");
  /* The last read was attribute 299, so asking for 7 goes backwards and asking for 299 then skips
     far ahead. Neither may depend on where the previous read stopped. */
  CHECK(vell_group_attribute(doc, 0, 7, &key, &value) && same(key, "k7"), "back to an earlier one");
  CHECK(vell_group_attribute(doc, 0, 299, &key, &value) && same(key, "k299"), "forward again");
  vell_document_close(doc);
  vell_bytes_free(&binary);
}

/* Safe editing: a group's opening line indented two spaces is one warning on
 * its line, which the formatter mends; the formatted text has no warning.
 * A binary file cut short after a zero byte is flagged, one as compiled is
 * not, and a damaged one gives decompiling's fault. */
static void safeEditing(const char* examplePath) {
  /* These must stay arrays. BYTES and sizeof take the length from the type, and for a pointer they
     would give the pointer's size less one. `mended` differs by a single added space before
     "window". */
  static const char slipped[] =
      "XMLB game {\r\ntitle = Quest ;\r\n  window {\r\n   width = 1 ;\r\n   }\r\n}\r\n";
  static const char mended[] =
      "XMLB game {\r\ntitle = Quest ;\r\n   window {\r\n   width = 1 ;\r\n   }\r\n}\r\n";
  vell_warnings* warnings = NULL;
  vell_warning warning;
  vell_bytes formatted, binary;
  vell_fault fault;
  size_t size = 0, cut;
  char* text = readFile(examplePath, &size);

  CHECK(vell_lint(BYTES(slipped), &warnings, &fault) == VELL_OK, "lints");
  CHECK(vell_warnings_count(warnings) == 1, "one warning");
  CHECK(vell_warnings_get(warnings, 0, &warning) && warning.kind == VELL_WARNING_INDENTATION &&
            warning.line == 3 && warning.column >= 1 && warning.mended_by_format &&
            warning.message.size > 0,
        "the indentation of line 3, which format mends");
  /* 11 is 3 spaces plus the 8 characters of "window {". The replacement leaves out the line
     ending, though this text uses \r\n. */
  CHECK(warning.replacement.size == 11 && memcmp(warning.replacement.data, "   window {", 11) == 0,
        "the line as format writes it");
  CHECK(!vell_warnings_get(warnings, 1, &warning), "past the last warning");
  vell_warnings_free(warnings);

  CHECK(vell_format(BYTES(slipped), &formatted, &fault) == VELL_OK, "formats");
  CHECK(formatted.size == sizeof mended - 1 && memcmp(formatted.data, mended, formatted.size) == 0,
        "the line as it is meant");
  CHECK(vell_lint(formatted.data, formatted.size, &warnings, NULL) == VELL_OK &&
            vell_warnings_count(warnings) == 0,
        "the formatted text has no warning");
  vell_warnings_free(warnings);
  vell_bytes_free(&formatted);
  /* Formatting checks the whole text before it gives output, so an unmatched bracket yields a
     fault and no partly formatted bytes. */
  CHECK(vell_format(BYTES("X r {\n}\n}\n"), &formatted, &fault) == VELL_BRACKET_COUNT &&
            formatted.data == NULL && fault.line == 3,
        "format refuses what compiling refuses");

  /* Tested only here because the checks above use the built-in texts and still run when the
     example cannot be read. */
  if (!text) return;
  CHECK(vell_compile(text, size, &binary, NULL) == VELL_OK, "the example compiles");
  CHECK(vell_verify(binary.data, binary.size, &warnings, &fault) == VELL_OK &&
            vell_warnings_count(warnings) == 0,
        "a file as compiled has no warning");
  vell_warnings_free(warnings);
  /* Cut after the zero byte that ends the second last string. */
  for (cut = binary.size - 2; cut > 0 && binary.data[cut] != '\0'; --cut) {
  }
  CHECK(vell_verify(binary.data, cut + 1, &warnings, &fault) == VELL_OK &&
            vell_warnings_get(warnings, 0, &warning) &&
            warning.kind == VELL_WARNING_OFFSET_PAST_END && warning.position > 0 &&
            warning.line == 0,
        "a file cut short names an offset past its end");
  vell_warnings_free(warnings);
  /* `warnings` still holds the freed list from above, so NULL here shows that a refused call
     resets the pointer. */
  CHECK(vell_verify("\xB1\x11\0\0\1", 5, &warnings, &fault) == VELL_DAMAGED_TOO_SHORT &&
            warnings == NULL,
        "a damaged file gives decompiling's fault");
  vell_bytes_free(&binary);
  free(text);
}

/* A binary file cut after a zero byte: strict reading (the default) refuses
 * it with the offset's position, lenient reading decompiles it as the
 * programs do, and vell_check gives the strict fault with its warnings. */
/* A binary file opened by its name; a missing one is refused. */
static void loadByName(const char* layoutPath) {
  size_t size = 0;
  char* text = readFile(layoutPath, &size);
  vell_bytes binary;
  vell_document* doc = NULL;
  vell_fault fault;
  /* A relative name: the file is made in the directory the test runs in, which must be writable,
     and is removed again below. */
  const char* name = "vell_c_interface_test.bin";
  FILE* out;
  CHECK(text != NULL && vell_compile(text, size, &binary, NULL) == VELL_OK, "example compiles");
  if (!text) return;
  /* Written in binary mode, as text mode may change line-ending bytes on some platforms. It is
     closed before loading so that buffered bytes reach the file. */
  out = fopen(name, "wb");
  CHECK(out != NULL && fwrite(binary.data, 1, binary.size, out) == binary.size, "written");
  if (out) fclose(out);
  CHECK(vell_document_load(name, VELL_READ_STRICT, &doc, &fault) == VELL_OK &&
            vell_document_group_count(doc) == 5 && same(vell_group_name(doc, 0), "cfg"),
        "loaded by its name");
  /* The file cut to nothing, as a program writing its output in place does:
   * the document reads the bytes it loaded, and the process goes on. */
  out = fopen(name, "wb");
  /* Opening with "wb" is what empties the file; nothing is written before it is closed. */
  CHECK(out != NULL, "cut");
  if (out) fclose(out);
  CHECK(doc != NULL && vell_document_group_count(doc) == 5 && same(vell_group_name(doc, 4), "item"),
        "a loaded file cut to nothing reads as loaded");
  vell_document_close(doc);
  /* Removed after the document is closed, and before the next load, which relies on the name no
     longer existing. */
  remove(name);
  /* `doc` still holds the closed document's address, so NULL afterwards proves that the failed
     load wrote its result. */
  CHECK(vell_document_load(name, VELL_READ_STRICT, &doc, &fault) == VELL_OTHER && doc == NULL &&
            strcmp(fault.message, "Error: Input file could not be opened") == 0,
        "a missing file is refused");
  vell_bytes_free(&binary);
  free(text);
}

/* One shortened copy of the compiled example goes to each function in turn, so the different
   outcomes come from the reading chosen and not from the bytes. */
static void strictReading(const char* examplePath) {
  size_t size = 0;
  char* text = readFile(examplePath, &size);
  vell_bytes binary, lenient;
  vell_fault fault;
  vell_warnings* warnings = NULL;
  vell_document* document = NULL;
  size_t cut;
  /* One test covers a missing file and a failed compile, since nothing below works without
     `binary`. free(NULL) does nothing, so both cases can share the exit. */
  if (!text || vell_compile(text, size, &binary, NULL) != VELL_OK) {
    CHECK(0, "the example compiles");
    free(text);
    return;
  }
  /* Unlike the loop in safeEditing, `cut` is a length here and not an index: the byte at cut - 1
     is the zero that ends the shortened file, so `cut` is passed as it stands. */
  cut = binary.size - 2;
  while (cut > 0 && binary.data[cut - 1] != '\0') --cut;
  /* The word at byte 8 is the pool start, which is still valid after the cut. The faulty offset
     lies in a later word, hence a position above 8. */
  CHECK(vell_decompile(binary.data, cut, &lenient, &fault) == VELL_DAMAGED_OFFSET_PAST_END &&
            fault.position > 8 && lenient.data == NULL,
        "a cut file is damaged, at the offset that lies past its end");
  CHECK(vell_document_open(binary.data, cut, &document, NULL) == VELL_DAMAGED_OFFSET_PAST_END,
        "and does not open");
  CHECK(vell_decompile_read(binary.data, cut, VELL_READ_LENIENT, &lenient, NULL) == VELL_OK &&
            lenient.size > 0,
        "read leniently it decompiles");
  vell_bytes_free(&lenient);
  CHECK(vell_document_open_read(binary.data, cut, VELL_READ_LENIENT, &document, NULL) == VELL_OK,
        "and opens");
  vell_document_close(document);
  /* The list is filled although the call returns a fault, so it must be freed here too. A caller
     that frees only after VELL_OK would leak it. */
  CHECK(vell_check(binary.data, cut, &warnings, &fault) == VELL_DAMAGED_OFFSET_PAST_END &&
            warnings != NULL && strcmp(fault.message,
                                       "Error: Input file is damaged (offset past the end of "
                                       "the file: the file is cut short)") == 0,
        "check gives the strict fault");
  vell_warnings_free(warnings);
  /* The same function takes text as well as binary bytes and tells them apart by itself. */
  CHECK(vell_check(text, size, &warnings, &fault) == VELL_OK && vell_warnings_count(warnings) == 0,
        "the example checks clean");
  vell_warnings_free(warnings);
  vell_bytes_free(&binary);
  free(text);
}

/* Arguments no function can take: bytes NULL with a size above 0, a NULL
 * path, a number no constant of its enum names. Each call is refused with
 * VELL_INVALID_ARGUMENT and an empty result, never a crash or a sanitizer
 * report; with every result pointer NULL as well. */

/* Sound bytes for the calls refused for another argument than the bytes. */
static vell_bytes soundBinary;

/* A number its enum has no constant for; C lets a caller pass any. */
#define BAD_READING(n) ((vell_reading)(n))
#define BAD_FORM(n) ((vell_form)(n))

/* One refused call. `results` 0 passes NULL for every result pointer;
 * otherwise `*emptied` says whether the result it was given came back empty. */
typedef vell_code (*RefusedCall)(int results, vell_fault* fault, int* emptied);

static int bytesEmptied(vell_bytes out) { return out.data == NULL && out.size == 0; }

/* Defines a RefusedCall whose `call` expression may use the names `o`, for the result pointer, and
   `fault`. With `results` 0 the output is never handed over and stays filled, so `emptied` is
   forced true. */
#define BYTES_CALL(name, call)                                       \
  static vell_code name(int results, vell_fault* fault, int* emptied) { \
    vell_bytes out = {(char*)"untouched", 9};                          \
    vell_bytes* o = results ? &out : NULL;                             \
    vell_code code = call;                                             \
    *emptied = bytesEmptied(out) || !results;                          \
    return code;                                                       \
  }
/* The result starts as a sentinel address for the same reason as in faults(). If a call succeeds
   where a refusal was expected, the document is real and is closed, so that the wrong code is
   reported without a leak besides. */
#define DOCUMENT_CALL(name, call)                                      \
  static vell_code name(int results, vell_fault* fault, int* emptied) { \
    static char sentinel;                                              \
    vell_document* document = (vell_document*)(void*)&sentinel;        \
    vell_document** o = results ? &document : NULL;                    \
    vell_code code = call;                                             \
    *emptied = document == NULL || !results;                           \
    if (code == VELL_OK && results) vell_document_close(document);     \
    return code;                                                       \
  }
/* The counterpart for warning lists: the sentinel must be replaced by NULL, and only a list from
   an unexpected success is freed. */
#define WARNINGS_CALL(name, call)                                      \
  static vell_code name(int results, vell_fault* fault, int* emptied) { \
    static char sentinel;                                              \
    vell_warnings* warnings = (vell_warnings*)(void*)&sentinel;        \
    vell_warnings** o = results ? &warnings : NULL;                    \
    vell_code code = call;                                             \
    *emptied = warnings == NULL || !results;                           \
    if (code == VELL_OK && results) vell_warnings_free(warnings);      \
    return code;                                                       \
  }

/* Each wrapper has one bad argument and is sound otherwise. (size_t)-1 is the largest size, which
   would overflow if an offset were added to it before the NULL test. The vell_output_name wrappers
   use a comma expression to mark `fault` as used, as that function does not take one. */
BYTES_CALL(compileNull, vell_compile(NULL, 5, o, fault))
BYTES_CALL(compileNullHuge, vell_compile(NULL, (size_t)-1, o, fault))
BYTES_CALL(decompileNull, vell_decompile(NULL, 5, o, fault))
BYTES_CALL(decompileReadNull, vell_decompile_read(NULL, 5, VELL_READ_LENIENT, o, fault))
BYTES_CALL(decompileReadTwo,
           vell_decompile_read(soundBinary.data, soundBinary.size, BAD_READING(2), o, fault))
BYTES_CALL(decompileReadMinusOne,
           vell_decompile_read(soundBinary.data, soundBinary.size, BAD_READING(-1), o, fault))
BYTES_CALL(formatNull, vell_format(NULL, 5, o, fault))
BYTES_CALL(outputNameNull, ((void)fault, vell_output_name(NULL, 5, VELL_FORM_TEXT, o)))
BYTES_CALL(outputNameFormThree, ((void)fault, vell_output_name("a.txt", 5, BAD_FORM(3), o)))
BYTES_CALL(outputNameFormMinusOne,
           ((void)fault, vell_output_name("a.txt", 5, BAD_FORM(-1), o)))
DOCUMENT_CALL(openNull, vell_document_open(NULL, 5, o, fault))
DOCUMENT_CALL(openReadNull, vell_document_open_read(NULL, 5, VELL_READ_STRICT, o, fault))
DOCUMENT_CALL(openReadTwo,
              vell_document_open_read(soundBinary.data, soundBinary.size, BAD_READING(2), o, fault))
DOCUMENT_CALL(openReadLarge, vell_document_open_read(soundBinary.data, soundBinary.size,
                                                     BAD_READING(0x7FFFFFFF), o, fault))
DOCUMENT_CALL(loadNullPath, vell_document_load(NULL, VELL_READ_STRICT, o, fault))
DOCUMENT_CALL(loadReadingTwo,
              vell_document_load("vell_c_interface_test.none", BAD_READING(2), o, fault))
WARNINGS_CALL(lintNull, vell_lint(NULL, 5, o, fault))
WARNINGS_CALL(verifyNull, vell_verify(NULL, 5, o, fault))
WARNINGS_CALL(checkNull, vell_check(NULL, 5, o, fault))

static void refusedArguments(void) {
  /* The table holds function pointers, so each call can be made twice, with result pointers and
     without. `name` is only for the failure report. */
  static const struct {
    const char* name;
    RefusedCall call;
    int reportsFault; /* vell_output_name has no fault to fill */
  } cases[] = {
      {"vell_compile(NULL, 5)", compileNull, 1},
      {"vell_compile(NULL, SIZE_MAX)", compileNullHuge, 1},
      {"vell_decompile(NULL, 5)", decompileNull, 1},
      {"vell_decompile_read(NULL, 5)", decompileReadNull, 1},
      {"vell_decompile_read(reading 2)", decompileReadTwo, 1},
      {"vell_decompile_read(reading -1)", decompileReadMinusOne, 1},
      {"vell_format(NULL, 5)", formatNull, 1},
      {"vell_output_name(NULL, 5)", outputNameNull, 0},
      {"vell_output_name(form 3)", outputNameFormThree, 0},
      {"vell_output_name(form -1)", outputNameFormMinusOne, 0},
      {"vell_document_open(NULL, 5)", openNull, 1},
      {"vell_document_open_read(NULL, 5)", openReadNull, 1},
      {"vell_document_open_read(reading 2)", openReadTwo, 1},
      {"vell_document_open_read(reading 0x7FFFFFFF)", openReadLarge, 1},
      {"vell_document_load(NULL path)", loadNullPath, 1},
      {"vell_document_load(reading 2)", loadReadingTwo, 1},
      {"vell_lint(NULL, 5)", lintNull, 1},
      {"vell_verify(NULL, 5)", verifyNull, 1},
      {"vell_check(NULL, 5)", checkNull, 1},
  };
  /* Only the beginning of the message is compared, so the wording after it may change without
     touching this test. */
  static const char* const prefix = "Error: Invalid argument";
  vell_fault described;
  size_t i;
  /* This must come before the loop, as the wrappers read soundBinary when they are called. With it
     empty, the calls with a bad reading would have unsound bytes as well and would no longer test
     the reading alone. */
  CHECK(vell_compile(BYTES("X r {\n}\n"), &soundBinary, NULL) == VELL_OK, "a sound binary");
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    vell_fault fault;
    int emptied = 0;
    vell_code code;
    /* Fills each field with a pattern that is neither zero nor a valid value, so a line, position
       or code that the call forgets to set shows up in the comparison. */
    memset(&fault, 0x55, sizeof fault);
    code = cases[i].call(1, &fault, &emptied);
    if (code != VELL_INVALID_ARGUMENT || !emptied ||
        (cases[i].reportsFault &&
         (fault.code != VELL_INVALID_ARGUMENT || fault.line != 0 || fault.position != 0 ||
          strncmp(fault.message, prefix, strlen(prefix)) != 0))) {
      fprintf(stderr, "%s: got %d%s\n", cases[i].name, (int)code,
              emptied ? "" : ", the result not emptied");
      ++failures;
    }
    /* The second round passes NULL for the fault too. `emptied` is true by definition in this
       mode, so only the code is judged. */
    if (cases[i].call(0, NULL, &emptied) != VELL_INVALID_ARGUMENT) {
      fprintf(stderr, "%s with NULL results: not refused\n", cases[i].name);
      ++failures;
    }
  }
  /* The same arguments, sound: each call above is refused for the argument
   * named and nothing else. */
  {
    vell_bytes out;
    vell_document* document = NULL;
    CHECK(vell_decompile_read(soundBinary.data, soundBinary.size, VELL_READ_LENIENT, &out, NULL) ==
              VELL_OK,
          "a sound reading decompiles");
    vell_bytes_free(&out);
    CHECK(vell_output_name("a.txt", 5, VELL_FORM_TEXT, &out) == VELL_OK, "a sound form names");
    vell_bytes_free(&out);
    CHECK(vell_document_open_read(soundBinary.data, soundBinary.size, VELL_READ_LENIENT, &document,
                                  NULL) == VELL_OK,
          "a sound reading opens");
    /* The size decides how NULL is read: with 0 it is the empty path, which leads back to the
       starting group, here 0; with 5 it is no usable path and finds nothing. */
    CHECK(vell_group_find(document, 0, NULL, 5) == VELL_NO_GROUP &&
              vell_group_find(document, 0, NULL, 0) == 0,
          "find: NULL with a size finds nothing, the empty path the group itself");
    vell_document_close(document);
    CHECK(vell_document_load("vell_c_interface_test.none", VELL_READ_LENIENT, &document, NULL) ==
              VELL_OTHER,
          "a missing file with a sound reading is a file that cannot be opened");
  }
  /* Functions without a code read NULL bytes as none. */
  CHECK(vell_detect(NULL, 5) == VELL_FORM_EMPTY && !vell_is_binary(NULL, 5),
        "NULL bytes are no bytes");
  /* The refusal is described like any other code; a number that names no
   * code comes back as it went. */
  vell_fault_describe(VELL_INVALID_ARGUMENT, 4, &described);
  CHECK(described.code == VELL_INVALID_ARGUMENT && described.line == 4 &&
            strncmp(described.message, prefix, strlen(prefix)) == 0,
        "the refusal described");
  /* The struct keeps the number it was given instead of turning it into VELL_OK, so a caller can
     still see an unfamiliar code. The message stays empty, having been "Error: Invalid argument" a
     moment before. */
  vell_fault_describe((vell_code)1000, 0, &described);
  CHECK((int)described.code == 1000 && described.message[0] == '\0', "an unknown code");
  vell_fault_describe((vell_code)-3, 0, &described);
  CHECK((int)described.code == -3 && described.message[0] == '\0', "a negative code");
  /* Freed last, since the loop and the sound calls above all read these bytes. */
  vell_bytes_free(&soundBinary);
}

/* The drop-a-file programs' output names, by the form of the input. */
static void outputNames(void) {
  /* Text gains a "b" and binary loses its last character, whatever that is: "notes" becomes
     "note". An empty input is named like text. An empty name has nothing to lose, so it stays
     empty for the binary form. */
  static const struct {
    const char* name;
    vell_form form;
    const char* output;
  } cases[] = {{"config.txt", VELL_FORM_TEXT, "config.txtb"},
               {"config.txtb", VELL_FORM_BINARY, "config.txt"},
               {"notes", VELL_FORM_BINARY, "note"},
               {"", VELL_FORM_TEXT, "b"},
               {"", VELL_FORM_BINARY, ""},
               {"empty.txt", VELL_FORM_EMPTY, "empty.txtb"}};
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    vell_bytes name;
    /* The size test comes before memcmp, so the comparison stays within both strings. The input
       name doubles as the label of the check. */
    CHECK(vell_output_name(cases[i].name, strlen(cases[i].name), cases[i].form, &name) ==
                  VELL_OK &&
              name.size == strlen(cases[i].output) &&
              memcmp(name.data, cases[i].output, name.size) == 0,
          cases[i].name);
    vell_bytes_free(&name);
  }
}

/* Status 2 means wrong usage and 1 means failed checks. Both file names are required, because
   several tests read the example and two read the layout text. */
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s EXAMPLE_TEXT LAYOUT_TEXT\n", argv[0]);
    return 2;
  }
  roundTrip(argv[1]);
  faults();
  describedCodes();
  ownWordsAndReasons();
  document(argv[2]);
  manyAttributes();
  safeEditing(argv[1]);
  deepNesting();
  strictReading(argv[1]);
  loadByName(argv[2]);
  outputNames();
  refusedArguments();
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  /* The count itself is not returned: many systems keep only the low 8 bits of an exit status, so
     256 failures would read as success. */
  return failures ? 1 : 0;
}
