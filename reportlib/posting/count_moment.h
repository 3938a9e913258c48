// The moment of a physical count.  A count record holds the product and the
// quantity counted, nothing of when it was taken, and it has no room for
// more: its length is that of every company's count file.  So the count file
// as a whole keeps its moment beside the transaction numbers (file 23): the
// record of journal "COUNT" holds the last stock-activity number ("IT") drawn
// when the counts on file were true.  Every posting that moves a product's
// stock (billing, purchasing, assembly, physical inventory) numbers its
// activity record from "IT", so a counted product with an activity record
// numbered after the moment has moved since it was counted, and its count no
// longer says what to set its quantity to.
//
// Count entry sets the moment as the first count goes on file, and moves it
// to the present with each later count while no counted product has moved
// since (the counts on file are then all still true); clearing the counts
// drops it.  Physical-inventory posting refuses a count whose product moved
// after the moment, and drops the moment with the counts it posts.  Counts
// written without a moment (older companies) are posted against the quantity
// on hand as it stands: nothing says whether their products moved.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "btrvc.h"

namespace posting {

// The journal code of the record that keeps the counts' moment.
inline constexpr char kCountMomentJournal[] = "COUNT";

// The last stock-activity number drawn ("IT"), into *number: 0 when none was.
// A record-manager status.
int ActivityNumberNow(BtrvHandle sequences, std::int32_t* number);

// The counts' moment, into *moment: empty when the counts have none.
int ReadCountMoment(BtrvHandle sequences, std::optional<std::int32_t>* moment);
int WriteCountMoment(BtrvHandle sequences, std::int32_t moment);
// Drops the moment; none on file is no failure.
int DropCountMoment(BtrvHandle sequences);

// The stock each product moved by in the posted activity records (file 62)
// numbered after `moment` and up to `now`, by trimmed product code; products
// that did not move are absent.  Entered adjustments keep the numbers they
// were entered with and are left out.
int MovementsSince(BtrvHandle activity, std::int32_t moment, std::int32_t now,
                   std::map<std::string, double>* moved);

}  // namespace posting
