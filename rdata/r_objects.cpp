/*
 * Writes the objects of an R data file: vectors filled item by item, items of item lists, whole
 * vectors, matrices, and data frames built column by column. Most entries first register their
 * name through reg_rnames, then check that a file is open and that the innermost structure accepts
 * them, validate their data, and only then write text. Begin entries raise the level through
 * r_detail::open_structure. A finishing item or a data frame's last column writes that level's
 * names from the registry and lowers the level again. The level, first_object and the per-level
 * name counts are shared with the entries of rdata/r_file.hpp through r_writer_state.
 */
#include "rdata/r_objects.hpp"

#include <cstdlib>
#include <string>

#include "common/edit_format.hpp"
#include "common/stop.hpp"
#include "rdata/r_syntax.hpp"

namespace taven {

namespace {

// The data array chosen from the optional arrays of an entry: the first given is written.
struct chosen_data {
  // Records which array was chosen; only the span of that kind is filled.
  enum class kind { none, real, integer, text } which = kind::none;
  std::span<const double> reals;
  std::span<const int> ints;
  std::span<const std::string_view> texts;

  // Zero for no array as well as for an empty one; every caller stops on zero before writing.
  std::size_t size() const {
    switch (which) {
      case kind::real: return reals.size();
      case kind::integer: return ints.size();
      case kind::text: return texts.size();
      case kind::none: break;
    }
    return 0;
  }

  // Element i (0-based) in its layout.
  std::string element(std::size_t i, int digits) const {
    switch (which) {
      case kind::real: return r_real(reals[i], digits);
      case kind::integer: return r_int(ints[i]);
      case kind::text: return r_string(texts[i]);
      case kind::none: break;
    }
    return "NA";
  }
};

// Reals take precedence over integers and integers over texts, and the other arrays are ignored
// even when given. A given but empty array is still chosen, so its size of 0 stops the caller even
// if a later array holds data.
chosen_data choose(const std::optional<std::span<const double>>& reals,
                   const std::optional<std::span<const int>>& ints,
                   const std::optional<std::span<const std::string_view>>& texts) {
  chosen_data d;
  if (reals) {
    d.which = chosen_data::kind::real;
    d.reals = *reals;
  } else if (ints) {
    d.which = chosen_data::kind::integer;
    d.ints = *ints;
  } else if (texts) {
    d.which = chosen_data::kind::text;
    d.texts = *texts;
  }
  return d;
}

// Names in stop messages are shown without trailing blanks.
std::string trimmed(std::string_view name) { return std::string(trim_trailing_blanks(name)); }

// A name of a vector element or matrix dimension: held in 32 characters, written quoted.
std::string quoted_short_name(std::string_view name) { return r_string(name.substr(0, r_name_length)); }

// Names from texts (cut to 32 characters) or from numbers (as I0), or none. Fewer names than
// `n` stop the program with `short_message`.
std::optional<std::vector<std::string>> dimension_names(const std::optional<std::span<const std::string_view>>& texts,
                                                        const std::optional<std::span<const int>>& numbers,
                                                        std::size_t n, const std::string& short_message) {
  // Texts take precedence over numbers. Only the first n entries are used and extra ones are
  // ignored; a number goes through r_int and then r_string, so row number 1990 is written quoted
  // like any text name.
  if (!texts && !numbers) return std::nullopt;
  const std::size_t available = texts ? texts->size() : numbers->size();
  if (available < n) fatal_stop(short_message);
  std::vector<std::string> names;
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    names.push_back(texts ? quoted_short_name((*texts)[i]) : r_string(r_int((*numbers)[i])));
  return names;
}

// Names 1 to n - 1 each followed by ",", with a line end after the 10th, 20th, ... of them
// whenever another of these n - 1 names follows; then name n, unterminated.
void write_name_run(text_file& out, const std::vector<std::string>& names) {
  // names must not be empty; every caller passes at least one. Example with 21 names: a line break
  // follows the 10th; none follows the 20th, because no name among the first 20 comes after it, so
  // the 20th and 21st share a line.
  const std::size_t n = names.size();
  for (std::size_t i = 1; i < n; ++i) {
    out.a(names[i - 1]).a(",");
    if (i % 10 == 0 && i + 1 < n) out.end_line();
  }
  out.a(names[n - 1]);
}

}  // namespace

void wrt_r_begin_vector(r_writer_state& st, std::string_view name) {
  // The name is registered without trailing blanks but written through r_argument as passed.
  reg_rnames(st, trim_trailing_blanks(name));
  r_detail::require_object_allowed(st, "wrt_r_begin_vector");
  r_detail::open_structure(st, r_structure_kind::vector);
  // The separator joins the vector to an earlier sibling with a comma; the vector's own text then
  // starts on a fresh line.
  r_detail::separator(st);
  st.file.end_line();
  st.file.a(r_argument(name, "=")).a("structure(").end_line();
  st.file.a("c(");
  // Setting the flag means the vector's first item writes no comma; that item's separator call
  // clears it.
  st.first_object = true;
}

void wrt_r_item(r_writer_state& st, std::string_view name, const r_item_value& value) {
  // The text is chosen before any check: is_na overrides any value, then real, integer and text
  // apply in that order, and an item with none of them is written as NA.
  std::string text = "NA";
  if (!value.is_na) {
    if (value.real_value) {
      text = r_real(*value.real_value, st.digits);
    } else if (value.int_value) {
      text = r_int(*value.int_value);
    } else if (value.text_value) {
      text = r_string(*value.text_value);
    }
  }
  // Registering first means a finishing item's own name is already in the name list it writes.
  reg_rnames(st, name);
  r_detail::require_object_allowed(st, "wrt_r_item");
  if (value.finish) {
    // Only the kinds listed here can be ended by an item; at level 1 the kind is the top-level
    // list, so a stray finish stops before any text is written.
    const r_structure_kind kind = r_detail::current_kind(st);
    if (kind != r_structure_kind::item_list && kind != r_structure_kind::vector && kind != r_structure_kind::list)
      fatal_stop(" Error: No open item list or vector to finish in wrt_r_item.");
  }
  r_detail::separator(st);
  // Items write only their value; their names appear once, in the .Names list written at finish.
  st.file.a(text);
  if (!value.finish) return;
  st.file.a(")").a(",").end_line();
  st.file.a(".Names=c").a("(").a(r_detail::name_list(st, st.level)).a("))").end_line();
  // Lowering the level returns to the enclosing structure, and clearing first_object makes the
  // next sibling start with a comma.
  st.level -= 1;
  st.first_object = false;
}

void wrt_r_truevector(r_writer_state& st, std::string_view name, const r_vector_data& data) {
  // The name is registered before the data are checked, so a stop below comes after the name is
  // counted at this level.
  reg_rnames(st, name);
  r_detail::require_object_allowed(st, "wrt_r_truevector");
  const chosen_data values = choose(data.real_data, data.int_data, data.text_data);
  const std::size_t n = values.size();
  // An empty or absent array stops the program instead of producing an empty vector.
  if (n == 0) fatal_stop(" Error: no data supplied to wrt_r_truevector for object name " + trimmed(name));
  if (data.na_mask && data.na_mask->size() != n)
    fatal_stop(
        " Error: Size of missing-values matrix does not match size of data matrix in wrt_r_truevector for "
        "object name " +
        trimmed(name));
  const auto names = dimension_names(
      data.elem_names, data.elem_numbers, n,
      " Error: Fewer element names than elements in wrt_r_truevector for object name " + trimmed(name));

  r_detail::separator(st);
  st.file.end_line();
  st.file.a(r_argument(name, "=")).a("structure(c(").end_line();
  // All values go on one line, each followed by a comma except the last, which closes c( with
  // "),"; a masked element is written as NA whatever its stored value.
  for (std::size_t i = 0; i < n; ++i) {
    const bool masked = data.na_mask && (*data.na_mask)[i];
    st.file.a(masked ? std::string("NA") : values.element(i, st.digits));
    st.file.a(i + 1 < n ? "," : "),");
  }
  st.file.end_line();
  // Without names R gets .Names = NULL; with names they start on a new line and are broken after
  // every ten by write_name_run.
  if (names) {
    st.file.a(".Names = c(").end_line();
    write_name_run(st.file, *names);
    st.file.a("))").end_line();
  } else {
    st.file.a(".Names = NULL)").end_line();
  }
}

void wrt_r_matrix(r_writer_state& st, std::string_view name, const r_matrix_data& data) {
  reg_rnames(st, name);
  r_detail::require_object_allowed(st, "wrt_r_matrix");
  // Reals take precedence when both arrays are given; with neither, nrow and ncol stay 0 and the
  // no-data stop follows.
  const bool real = data.real_data.has_value();
  int nrow = 0, ncol = 0;
  std::size_t stored = 0;
  if (real) {
    nrow = data.real_data->nrow;
    ncol = data.real_data->ncol;
    stored = data.real_data->values.size();
  } else if (data.int_data) {
    nrow = data.int_data->nrow;
    ncol = data.int_data->ncol;
    stored = data.int_data->values.size();
  }
  if (nrow <= 0 || ncol <= 0)
    fatal_stop(" Error: no data supplied to wrt_r_matrix for object name " + trimmed(name));
  const std::size_t count = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
  // The stored values must match the product exactly; for example, 2 rows by 3 columns need 6
  // values.
  if (stored != count)
    fatal_stop(" Error: Data storage does not match the matrix dimensions in wrt_r_matrix for object name " +
               trimmed(name));
  // A mask must agree with the data in both dimensions and in its stored size.
  if (data.na_mask &&
      (data.na_mask->nrow != nrow || data.na_mask->ncol != ncol || data.na_mask->values.size() != count))
    fatal_stop(
        " Error: Size of missing-values matrix does not match size of data matrix in wrt_r_matrix for object "
        "name " +
        trimmed(name));
  // The names are built before any text is written, so a short names array stops the program with
  // nothing of this matrix in the file.
  const auto row_names =
      dimension_names(data.row_names, data.row_numbers, static_cast<std::size_t>(nrow),
                      " Error: Fewer row names than rows in wrt_r_matrix for object name " + trimmed(name));
  const auto col_names =
      dimension_names(data.col_names, data.col_numbers, static_cast<std::size_t>(ncol),
                      " Error: Fewer column names than columns in wrt_r_matrix for object name " + trimmed(name));

  r_detail::separator(st);
  st.file.end_line();
  st.file.a(r_argument(name, "=")).a("structure(c(").end_line();
  // One line per column; the elements of a column are consecutive in storage.
  for (std::size_t e = 0; e < count; ++e) {
    const bool masked = data.na_mask && data.na_mask->values[e];
    if (masked) {
      st.file.a("NA");
    } else if (real) {
      st.file.a(r_real(data.real_data->values[e], st.digits));
    } else {
      st.file.a(r_int(data.int_data->values[e]));
    }
    st.file.a(e + 1 < count ? "," : "),");
    // A line ends after every nrow elements, so each column takes one line: with nrow 2 and ncol 3
    // the lines are e0,e1, then e2,e3, then e4,e5), and .Dim starts on the next line.
    if ((e + 1) % static_cast<std::size_t>(nrow) == 0) st.file.end_line();
  }
  // Dimnames is a list of row names then column names, each a c(...) run or NULL; the closing
  // ")))" after the column names ends c, list and structure, and "NULL))" ends list and structure.
  st.file.a(".Dim = c(").a(r_int(nrow)).a(",").a(r_int(ncol)).a("), ").a(".Dimnames = list(");
  if (row_names) {
    st.file.a("c(");
    write_name_run(st.file, *row_names);
    st.file.a("),").end_line();
  } else {
    st.file.a("NULL,").end_line();
  }
  if (col_names) {
    st.file.a("c(");
    write_name_run(st.file, *col_names);
    st.file.a(")))").end_line();
  } else {
    st.file.a("NULL))").end_line();
  }
}

void wrt_r_begin_df(r_writer_state& st, std::string_view name) {
  // The name is registered without trailing blanks but written as passed.
  reg_rnames(st, trim_trailing_blanks(name));
  r_detail::require_object_allowed(st, "wrt_r_begin_df");
  r_detail::open_structure(st, r_structure_kind::data_frame);
  // The first column sets df_length; resetting it here keeps a previous frame's length out of the
  // comparison.
  st.df_length = 0;
  // Unlike other objects, the line break comes before the comma here, so a non-first frame's line
  // begins with ",".
  st.file.end_line();
  // The separating comma, except for the first member of a structure, where a comma would
  // leave an empty argument that R rejects.
  if (st.first_object) {
    // first_object stays clear afterwards: columns choose "(" or "," from the registry count, not
    // from this flag.
    st.first_object = false;
  } else {
    st.file.a(",");
  }
  st.file.a(r_argument(name, "=")).a("structure(list").end_line();
}

void wrt_r_df_col(r_writer_state& st, std::string_view name, const r_column_data& column) {
  // A name that is empty or all blanks stops the program before anything is registered.
  if (trim_trailing_blanks(name).empty()) fatal_stop("ERROR: Name must be specified in wrt_r_df_col.");
  reg_rnames(st, name);
  // reg_rnames runs first, so with no file open its level-zero stop appears instead of this one.
  r_detail::require_open(st, "wrt_r_df_col");
  if (r_detail::current_kind(st) != r_structure_kind::data_frame)
    fatal_stop(" Error: No open data frame in wrt_r_df_col.");
  const chosen_data values = choose(column.real_data, column.int_data, column.text_data);
  const std::size_t n = values.size();
  if (n == 0) fatal_stop(" Error: no data supplied to wrt_r_df_col.");
  if (column.na_mask && column.na_mask->size() != n)
    fatal_stop(
        " Error: Size of missing-values array does not match size of data array in wrt_r_df_col.\n Sizes are " +
        r_int(static_cast<long long>(column.na_mask->size())) + " and " + r_int(static_cast<long long>(n)));
  // After registering, the count at this level is 1 only for the frame's first column. That column
  // fixes df_length and every later column must match it: lengths 5 then 5 pass, while 5 then 4
  // stops.
  const bool first_column = st.level_counts[static_cast<std::size_t>(st.level)] == 1;
  if (first_column) {
    st.df_length = static_cast<int>(n);
  } else if (static_cast<long long>(n) != st.df_length) {
    fatal_stop(" Error: Column lengths do not match in wrt_r_df_col.\n Lengths of column 1 is " +
               r_int(st.df_length) + " and current length is " + r_int(static_cast<long long>(n)));
  }

  enum class row_name_kind { none, bounds, integer, character } rntype = row_name_kind::none;
  // Row names are decided only on the last column: names take precedence over bounds and bounds
  // over numbers, and with none of them R's default row names are written.
  if (column.last_col) {
    if (column.row_names) {
      rntype = row_name_kind::character;
    } else if (column.row_bounds) {
      rntype = row_name_kind::bounds;
    } else if (column.row_numbers) {
      rntype = row_name_kind::integer;
    }
    if (rntype == row_name_kind::character && column.row_names->size() < n)
      fatal_stop(" Error: Fewer row names than rows in wrt_r_df_col.");
    if (rntype == row_name_kind::integer && column.row_numbers->size() < n)
      fatal_stop(" Error: Fewer row numbers than rows in wrt_r_df_col.");
    // A range that does not span exactly n rows would give R a frame whose row names disagree
    // with its columns; the frame then keeps R's default row names.
    if (rntype == row_name_kind::bounds) {
      // Bounds span |b1 - b0| + 1 rows in either direction, so {3,7} and {7,3} both give 5; with n
      // = 4 the bounds are dropped.
      const long long span = std::llabs(static_cast<long long>((*column.row_bounds)[1]) - (*column.row_bounds)[0]) + 1;
      if (span != static_cast<long long>(n)) rntype = row_name_kind::none;
    }
  }

  // The first column opens the frame's list with "(", and later columns join with ",".
  st.file.a(first_column ? "(" : ",").a(r_argument(name, "=")).a("c").a("(");
  for (std::size_t i = 1; i <= n; ++i) {
    // A line break comes before the 10th, 20th, ... value, so with 12 values the first line ends
    // after the 9th value's comma and values 10 to 12 follow on the next line.
    if (i % 10 == 0) st.file.end_line();
    const bool masked = column.na_mask && (*column.na_mask)[i - 1];
    st.file.a(masked ? std::string("NA") : values.element(i - 1, st.digits));
    if (i < n) st.file.a(",");
  }
  // The ")" closes this column's c(; a column that is not the last leaves the frame open for the
  // next wrt_r_df_col.
  st.file.a(")").end_line();
  if (!column.last_col) return;

  // Closes the frame's list and writes its column names from the registry at this level.
  st.file.a(")").a(",").end_line();
  st.file.a(".Names = c(").a(r_detail::name_list(st, st.level)).a(")").a(",").end_line();
  st.file.a("row.names=");
  switch (rntype) {
    case row_name_kind::none:
      // c(NA,n) is R's compact form of the default row names 1..n. It and the range form stay on
      // the line with class=, while the explicit lists end their line first.
      st.file.a("c(NA,").a(r_int(static_cast<long long>(n))).a(")").a(",").a(" ");
      break;
    case row_name_kind::bounds:
      st.file.a(r_int((*column.row_bounds)[0])).a(":").a(r_int((*column.row_bounds)[1])).a(",").a(" ");
      break;
    case row_name_kind::integer:
      st.file.a("c(");
      for (std::size_t i = 0; i < n; ++i) st.file.a(i > 0 ? "," : "").a(r_int((*column.row_numbers)[i]));
      st.file.a(")").a(",").end_line();
      break;
    case row_name_kind::character:
      st.file.a("c(");
      for (std::size_t i = 0; i < n; ++i) st.file.a(i > 0 ? "," : "").a(r_string((*column.row_names)[i]));
      st.file.a(")").a(",").end_line();
      break;
  }
  st.file.a("class=").a("\"data.frame\"").a(")").end_line();
  // The level drops back to the frame's parent; first_object is left unchanged.
  st.level -= 1;
}

}  // namespace taven
