// The posting run's group and its commit before the user is waited for.
#include "posting_group.h"

#include "btrvc.h"

namespace qxb {

PostingGroup& RunGroup() {
  static PostingGroup group;
  return group;
}

void BeforeUserWaits() {
  PostingGroup& g = RunGroup();
  if (!g.on) return;
  if (const int status = BtrvGroupCommit(); status != kStatusOk && g.failure == 0) g.failure = status;
}

}  // namespace qxb
