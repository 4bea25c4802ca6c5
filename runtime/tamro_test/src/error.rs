use std::fmt::{self, Display};
use tamro::de::{Expected, Unexpected};

/// The error of the test format. Each constructor of the runtime's error traits keeps its kind
/// and arguments, so tests can compare errors exactly.
#[derive(Clone, Debug, PartialEq)]
pub enum Error {
    Custom(String),
    InvalidType {
        unexpected: String,
        expected: String,
    },
    InvalidValue {
        unexpected: String,
        expected: String,
    },
    InvalidLength {
        len: usize,
        expected: String,
    },
    UnknownVariant {
        variant: String,
        expected: &'static [&'static str],
    },
    UnknownField {
        field: String,
        expected: &'static [&'static str],
    },
    MissingField(&'static str),
    DuplicateField(&'static str),
    /// The token list did not fit what was read: it ended early, held an unexpected token, or
    /// had tokens left over.
    Tokens(String),
}

impl Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self {
            Error::Custom(msg) | Error::Tokens(msg) => f.write_str(msg),
            Error::InvalidType {
                unexpected,
                expected,
            } => {
                write!(f, "invalid type: {}, expected {}", unexpected, expected)
            }
            Error::InvalidValue {
                unexpected,
                expected,
            } => {
                write!(f, "invalid value: {}, expected {}", unexpected, expected)
            }
            Error::InvalidLength { len, expected } => {
                write!(f, "invalid length {}, expected {}", len, expected)
            }
            Error::UnknownVariant { variant, expected } => {
                write!(
                    f,
                    "unknown variant `{}`, expected one of {:?}",
                    variant, expected
                )
            }
            Error::UnknownField { field, expected } => {
                write!(
                    f,
                    "unknown field `{}`, expected one of {:?}",
                    field, expected
                )
            }
            Error::MissingField(field) => write!(f, "missing field `{}`", field),
            Error::DuplicateField(field) => write!(f, "duplicate field `{}`", field),
        }
    }
}

impl std::error::Error for Error {}

impl tamro::ser::Error for Error {
    fn custom<T: Display>(msg: T) -> Self {
        Error::Custom(msg.to_string())
    }
}

impl tamro::de::Error for Error {
    fn custom<T: Display>(msg: T) -> Self {
        Error::Custom(msg.to_string())
    }
    fn invalid_type(unexp: Unexpected<'_>, exp: &dyn Expected) -> Self {
        Error::InvalidType {
            unexpected: unexp.to_string(),
            expected: exp.to_string(),
        }
    }
    fn invalid_value(unexp: Unexpected<'_>, exp: &dyn Expected) -> Self {
        Error::InvalidValue {
            unexpected: unexp.to_string(),
            expected: exp.to_string(),
        }
    }
    fn invalid_length(len: usize, exp: &dyn Expected) -> Self {
        Error::InvalidLength {
            len,
            expected: exp.to_string(),
        }
    }
    fn unknown_variant(variant: &str, expected: &'static [&'static str]) -> Self {
        Error::UnknownVariant {
            variant: variant.to_owned(),
            expected,
        }
    }
    fn unknown_field(field: &str, expected: &'static [&'static str]) -> Self {
        Error::UnknownField {
            field: field.to_owned(),
            expected,
        }
    }
    fn missing_field(field: &'static str) -> Self {
        Error::MissingField(field)
    }
    fn duplicate_field(field: &'static str) -> Self {
        Error::DuplicateField(field)
    }
}
