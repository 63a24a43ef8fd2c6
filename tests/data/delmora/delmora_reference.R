# An independent implementation of the DELMORA equilibrium-approximation fit in R, written from
# the description of the method, used to check taven's results. Usage:
#   Rscript delmora_reference.R data.csv ndp start final levels halfwidth m0 fixed relative qgeo span [m p1 p2]
# data.csv has columns year, effort, yield, or year, cpue, yield (effort = yield / cpue), of one
# catch-and-effort series. With m, p1 and p2 the curve is taken as given (exponent, CPUE at zero
# effort, MSY) instead of being searched. Prints one line per result, "name value", values with
# 17 significant digits.
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1])
if (is.null(d$effort)) d$effort <- d$yield / d$cpue
num <- as.numeric(args[-1])
given <- length(num) >= 13
final_refinements <- num[3]; exponent_levels <- num[4]; halfwidth <- num[5]; m <- num[6]
exponent_fixed <- num[7]; relative <- num[8]; q_geometric <- num[9]; span <- num[10]

is_zero <- function(m) abs(m) <= 2^-51
curve_u <- function(a, b, m, e) { z <- a + b * e; sign(z + (z == 0)) * abs(z)^(1 / (m - 1)) }
line_of <- function(p, m) {
  a <- p[1]^(m - 1)
  b <- if (is_zero(m)) 1 / p[2] else (a / p[2]) * (1 / m - 1) * (a / m)^(1 / (m - 1))
  c(a, b)
}
pair_of <- function(a, b, m) {
  c(a^(1 / (m - 1)), if (is_zero(m)) 1 / b else (a / b) * (1 / m - 1) * (a / m)^(1 / (m - 1)))
}

# Averaged effort (weights s, s-1, ..., 1 over the year and the s-1 before it) and CPUE; years
# without positive averaged effort or CPUE leave the fit.
ny <- nrow(d)
cpue_all <- ifelse(d$effort > 0, d$yield / d$effort, 0)
avg <- sapply(seq_len(ny), function(i) {
  if (span <= 0 || i < span) return(0)
  sum((span:1) * d$effort[i:(i - span + 1)]) / (span * (span + 1) / 2)
})
kept <- which(avg > 0 & cpue_all > 0)
E <- avg[kept]; U <- cpue_all[kept]; n <- length(kept)

loss_of <- function(p, m) {
  ab <- line_of(p, m)
  u <- curve_u(ab[1], ab[2], m, E)
  r <- if (relative > 0) U / u - 1 else U - u
  sum(r^2)
}

# Starting line.
if (is_zero(m)) { y <- 1 / U } else if (m < 0 || m > 1) { y <- U; m <- 2 } else { y <- log(U) }
fit <- lm(y ~ E)
a <- unname(coef(fit)[1]); b <- unname(coef(fit)[2])
if (abs(m - 1) < 2.220446049250313e-16) { m <- 1.001; a <- exp(a)^(1.001 - 1); b <- b * a * (1 - 1 / 1.001) }
stopifnot(a > 0, (m - 0.99) * b < 0)

# Hooke-Jeeves search of the curve pair within a box.
search <- function(start, steps, lo, hi, allowance, m) {
  steps <- ifelse(steps > 0, steps, start)
  base <- start; x <- start; best <- loss_of(base, m)
  repeat {
    before <- best
    for (k in seq_along(x)) {
      x[k] <- min(x[k] + steps[k], hi[k]); l <- loss_of(x, m)
      if (l < best) { best <- l; next }
      x[k] <- max(base[k] - steps[k], lo[k]); l <- loss_of(x, m)
      if (l < best) { best <- l; next }
      x[k] <- base[k]
    }
    if (best < before) {
      repeat {
        old <- base; base <- x; x <- pmin(pmax(2 * x - old, lo), hi)
        l <- loss_of(x, m)
        if (!(l < best)) break
        best <- l
      }
      x <- base
      next
    }
    allowance <- allowance - 1
    if (allowance <= 0) break
    steps <- steps * 0.1
  }
  list(p = base, loss = best)
}

p <- pair_of(a, b, m); loss <- 1e38; d_half <- halfwidth; direction <- 1
if (given) { m <- num[11]; p <- num[12:13]; exponent_fixed <- 1 }
if (exponent_fixed < 1) { allowance <- 2; level <- 1 } else { allowance <- final_refinements; level <- exponent_levels }
finishing <- FALSE; searches <- 0
step_exponent <- function(m) {
  inc <- (1 - exponent_fixed) * direction * 0.1^level
  m <- m + inc
  if (abs(m - 1) <= 0.001) m <- m + inc
  max(m, 0)
}
repeat {
  if (given) { ab <- line_of(p, m); a <- ab[1]; b <- ab[2]; loss <- loss_of(p, m); break }
  saved_p <- p; saved_loss <- loss
  searches <- searches + 1
  steps <- 10^trunc(log10(p) - 1)
  lo <- p * (1 - d_half); hi <- p * (1 + d_half)
  s <- search(p, steps, lo, hi, allowance, m)
  p <- s$p; loss <- s$loss
  ab <- line_of(p, m); a <- ab[1]; b <- ab[2]
  if (any((p - lo) / p <= 0.01 | (hi - p) / p <= 0.01)) { d_half <- d_half + (1 - d_half) / 2; next }
  if (exponent_fixed >= 1 || finishing) break
  if (saved_loss > loss) { m <- step_exponent(m); next }
  direction <- -direction
  if (direction == 1) {
    level <- level + 1; allowance <- allowance + 1
    if (level == exponent_levels) allowance <- final_refinements
  }
  p <- saved_p; loss <- saved_loss
  if (level <= exponent_levels) { m <- step_exponent(m); next }
  if (allowance > final_refinements) { allowance <- allowance - 1; finishing <- TRUE; next }
  allowance <- final_refinements; level <- exponent_levels
}

# Curve quantities and catchability from successive input years.
u_zero <- a^(1 / (m - 1))
if (!is_zero(m)) { u_msy <- u_zero * m^(1 / (1 - m)); msy <- (a / b) * (1 / m - 1) * u_msy } else { u_msy <- 0; msy <- 1 / b }
q_hat <- c()
for (i in seq_len(ny - 1)) {
  if (!(cpue_all[i] > 0 && cpue_all[i + 1] > 0)) next
  cc <- -((d$effort[i] + d$effort[i + 1]) / 2 + a / b)
  r <- (cc * cpue_all[i]^(1 - m) + 1 / b) / (cc * cpue_all[i + 1]^(1 - m) + 1 / b)
  est <- abs(log(abs(r))) / (cc * (m - 1))
  if (is.finite(est) && est > 0) q_hat <- c(q_hat, est)
}
q <- if (q_geometric >= 1) exp(mean(log(q_hat))) else mean(q_hat)
status <- 0
if (!is_zero(m)) { bmsy <- u_msy / q; fmsy <- msy / bmsy; power <- m } else { bmsy <- 1; fmsy <- 1; power <- 0.001; status <- 200 }
u_fit <- curve_u(a, b, m, E)
yield_fit <- d$effort[kept] * u_fit
out <- c(n = n, m = m, a = a, b = b, p1 = p[1], p2 = p[2], loss = loss, q = q, k = u_zero / q, msy = msy,
         bmsy = bmsy, fmsy = fmsy, emsy = fmsy / q, power = power, status = status, searches = searches)
for (nm in names(out)) cat(nm, sprintf("%.17g", out[[nm]]), "\n")
cat("years", d$year[kept], "\n")
cat("cpue_est", sprintf("%.17g", u_fit), "\n")
cat("yield_est", sprintf("%.17g", yield_fit), "\n")
