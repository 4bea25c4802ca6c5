/// Server configuration loaded at startup.
///
/// Every field has a sensible default.
#[derive(Debug, Clone, PartialEq)]
#[tamro(rename_all = "kebab-case", deny_unknown_fields)]
pub struct ServerConfig {
    /// Address to bind to.
    #[tamro(default = "default_bind")]
    pub bind: std::net::SocketAddr,
    pub(crate) workers: Option<usize>,
    #[tamro(skip_serializing_if = "Vec::is_empty", default)]
    pub tls_certificates: Vec<PathBuf>,
    timeout_ms: u64,
}
