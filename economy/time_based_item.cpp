#include "economy/time_based_item.h"

#include "platform/data/reflect.h"

namespace inkpaw {

INK_REFLECT(TimeBasedItem) {
  type.Method("OnVideoShown", &TimeBasedItem::OnVideoShown);
}

}  // namespace inkpaw
