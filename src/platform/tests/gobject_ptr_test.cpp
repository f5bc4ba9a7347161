/*
 * Checks the reference counting of GObjectPtr by watching real objects go: each reports to an int
 * of its test, and the inner scopes make the owners' destructors run before the last count is
 * read.
 */
#include "platform/gobject_ptr.h"

#include <gtest/gtest.h>

#include <utility>

namespace pacewise::platform {
namespace {

// Counts finalised objects through a weak reference.
void note_finalised(gpointer count, GObject*) {
  ++*static_cast<int*>(count);
}

// The caller owns the one reference; the weak one does not keep the object alive. `finalised` must
// outlive the object.
GObject* watched_object(int& finalised) {
  auto* object = static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr));
  g_object_weak_ref(object, note_finalised, &finalised);
  return object;
}

TEST(GObjectPtr, DropsItsReferenceOnceWhenItGoesOrIsMovedOver) {
  int finalised = 0;
  {
    GObjectPtr<GObject> first(watched_object(finalised));
    GObjectPtr<GObject> second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(finalised, 0);
    second = GObjectPtr<GObject>(watched_object(finalised));  // the first object goes here
    EXPECT_EQ(finalised, 1);
  }
  // `first` was emptied by the move, so only the second object goes here: 1 becomes 2.
  EXPECT_EQ(finalised, 2);
}

TEST(GObjectPtr, ShareAddsAReferenceOfItsOwn) {
  int finalised = 0;
  GObject* borrowed = watched_object(finalised);
  {
    auto shared = GObjectPtr<GObject>::share(borrowed);
    EXPECT_EQ(shared.get(), borrowed);
  }
  EXPECT_EQ(finalised, 0);  // the lender's reference is still there
  g_object_unref(borrowed);
  EXPECT_EQ(finalised, 1);
}

}  // namespace
}  // namespace pacewise::platform
