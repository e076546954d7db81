// src/app/ControlIds.h
//
// Control ids of the main window (template 102) that the core addresses through Desktop.
#pragma once

namespace velunor::ctl {

inline constexpr int kNext = 1000;
inline constexpr int kCancel = 2;
inline constexpr int kPortBox = 1004;
inline constexpr int kStatusLine = 1005;
inline constexpr int kProgressBar = 1022;
inline constexpr int kBack = 1057;
inline constexpr int kPrompt = 1060;
inline constexpr int kHeading = 1061;
inline constexpr int kChangeListBox = 1063;
inline constexpr int kViewReport = 1064;
inline constexpr int kSmallPicture = 1073;
inline constexpr int kSidePicture = 1074;

}  // namespace velunor::ctl
