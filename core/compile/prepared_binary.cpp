#include "prepared_binary.hpp"

#include "binary_writer.hpp"
#include "pool_builder.hpp"
#include "text_reader.hpp"

namespace vell {

void prepareBinaryFile(ByteBuffer& text, PreparedBinary& prepared) {
  readTextSourceIntoStore(text, prepared.root, prepared.store);
  // From here on strings are found by id; the index makes room for the pool.
  prepared.store.forgetIndex();
  buildStringPool(prepared.root, prepared.pool, prepared.store);
  prepared.recordAreaSize = recordAreaSizeOrStop(prepared.root, prepared.pool);
}

}  // namespace vell
