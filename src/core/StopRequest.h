// src/core/StopRequest.h
//
// A request from outside a run to end it (a signal such as SIGINT or SIGTERM, a console
// closed): Signal() is 0 until one came, then the number of the first. The run does not
// stop where the request finds it; the line is cut at its next safe point (whole packets
// only), every wait then ends at once, and the run's roads end as they do when the PLC goes
// silent, recording the run as interrupted. The request is made by the platform layer and
// held by the program that owns the run; the session only reads it.
#pragma once

namespace velunor {

class StopRequest {
 public:
  virtual ~StopRequest() = default;
  virtual int Signal() const = 0;
};

// The request that never comes: the session's own until a program attaches one.
class NoStopRequest final : public StopRequest {
 public:
  int Signal() const override { return 0; }
};

}  // namespace velunor
