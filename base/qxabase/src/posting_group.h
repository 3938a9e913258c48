// The posting run's group: the units a run has ended that the record
// manager has not yet committed to disk (its grouped commits, btrvc.h).
//
// The posting services turn grouping on for a run and off at its end
// (posting_unit.cpp).  Whatever waits for the user calls BeforeUserWaits
// first (the message and error boxes, the report's preview and its boxes,
// the pick lists), so that neither a kill nor another program waiting for
// the books meanwhile finds what the run did uncommitted.  This calls only
// the record manager and sits below them all: each of them calls down to it.
#pragma once

namespace qxb {

struct PostingGroup {
  bool on = false;  // the run's units are committed in groups
  // A group commit that failed while nobody could be told (before the user
  // was waited for): the next service that begins or commits a unit answers
  // it, or the command's end shows it.
  int failure = 0;
};

// The group of the posting run under way (grouping off when none is).
PostingGroup& RunGroup();

// Commits the run's group, if a run keeps one, before the user is waited
// for.  A failure is kept in RunGroup().failure for the run to answer.
void BeforeUserWaits();

}  // namespace qxb
