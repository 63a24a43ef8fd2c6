// The value-writing entries of the R data file (rdata/r_file.hpp): scalar items (the item that
// closes an item list or vector among them), vectors begun and filled item by item, whole
// vectors, matrices, and data frames written column by column. Each entry writes one named
// object into the structure open in the file; the names are collected by the writer and written
// when the structure closes.
//
// Values: a real in ES(d+8).dE3 (d = the file's digits; NaN, Inf and -Inf as R writes them), an
// integer as I0, a text as an R string without its trailing blanks, a missing value as NA.
// Optional arguments are std::optional members of the argument records below: absent when not
// set. Where several kinds of data may be given, the first given in the record's order is used.
//
// Misuse stops the program through fatal_stop with a console message; the file is then left
// incomplete. Empty data (no elements, no rows or no columns) counts as no data supplied.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "rdata/r_file.hpp"

namespace taven {

// One scalar value for wrt_r_item. The value written is the first given of real_value,
// int_value, text_value; NA when `is_na` is set or none is given. `finish` closes the
// enclosing item list or vector (or list) after the item.
struct r_item_value {
  std::optional<double> real_value = std::nullopt;
  std::optional<int> int_value = std::nullopt;
  std::optional<std::string_view> text_value = std::nullopt;
  bool is_na = false;
  bool finish = false;
};

// A whole vector for wrt_r_truevector: one of the data arrays (the first given is written),
// an optional NA mask of the data's size (true = written as NA) and optional element names
// (`elem_names`, else `elem_numbers` written as I0), at least as many as elements.
struct r_vector_data {
  std::optional<std::span<const double>> real_data = std::nullopt;
  std::optional<std::span<const int>> int_data = std::nullopt;
  std::optional<std::span<const std::string_view>> text_data = std::nullopt;
  std::optional<std::span<const bool>> na_mask = std::nullopt;
  std::optional<std::span<const std::string_view>> elem_names = std::nullopt;
  std::optional<std::span<const int>> elem_numbers = std::nullopt;
};

// A matrix stored by column: element (i, k), 1-based, is values[(k - 1) * nrow + i - 1].
// `values` holds exactly nrow x ncol elements.
template <typename T>
struct r_matrix_view {
  std::span<const T> values = {};
  int nrow = 0;
  int ncol = 0;
};

// A matrix for wrt_r_matrix: real or integer data (the first given), an optional NA mask of the
// same shape, optional row names (`row_names`, else `row_numbers`) and column names
// (`col_names`, else `col_numbers`), at least as many as rows and columns.
struct r_matrix_data {
  std::optional<r_matrix_view<double>> real_data = std::nullopt;
  std::optional<r_matrix_view<int>> int_data = std::nullopt;
  std::optional<r_matrix_view<bool>> na_mask = std::nullopt;
  std::optional<std::span<const std::string_view>> row_names = std::nullopt;
  std::optional<std::span<const std::string_view>> col_names = std::nullopt;
  std::optional<std::span<const int>> row_numbers = std::nullopt;
  std::optional<std::span<const int>> col_numbers = std::nullopt;
};

// One data-frame column for wrt_r_df_col: data and mask as for r_vector_data. `last_col`
// closes the frame; its row names are then `row_names` (texts), else the range `row_bounds`
// (first, last), else `row_numbers`, else the default 1..n.
struct r_column_data {
  std::optional<std::span<const double>> real_data = std::nullopt;
  std::optional<std::span<const int>> int_data = std::nullopt;
  std::optional<std::span<const std::string_view>> text_data = std::nullopt;
  std::optional<std::span<const bool>> na_mask = std::nullopt;
  bool last_col = false;
  std::optional<std::span<const std::string_view>> row_names = std::nullopt;
  std::optional<std::span<const int>> row_numbers = std::nullopt;
  std::optional<std::array<int, 2>> row_bounds = std::nullopt;
};

// Opens a named vector; its elements are written by wrt_r_item, the last with `finish` set.
void wrt_r_begin_vector(r_writer_state& st, std::string_view name);

// Writes one element of the open item list, vector or list; see r_item_value.
void wrt_r_item(r_writer_state& st, std::string_view name, const r_item_value& value = {});

// Writes a whole named vector in one call. No data, or a mask whose size differs from the
// data's, stops the program.
void wrt_r_truevector(r_writer_state& st, std::string_view name, const r_vector_data& data);

// Writes a named matrix with its dimensions and dimension names. No data, or a mask whose shape
// differs from the data's, stops the program.
void wrt_r_matrix(r_writer_state& st, std::string_view name, const r_matrix_data& data);

// Opens a named data frame; its columns are written by wrt_r_df_col, the last with `last_col`.
void wrt_r_begin_df(r_writer_state& st, std::string_view name);

// Writes one column of the open data frame. A blank name, no data, a mask whose size differs
// from the column's, or a column whose length differs from the first column's stops the
// program.
void wrt_r_df_col(r_writer_state& st, std::string_view name, const r_column_data& column);

}  // namespace taven
