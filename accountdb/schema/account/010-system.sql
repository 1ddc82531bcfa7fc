-- System tables of an account set: module metadata, modules, rights, table list, versions,
-- print templates and the operation log.
-- Type tokens: {money}, {blob}, {identity}, {datetime}; one column per line.

CREATE TABLE XTSqlData (
    DataNo          VARCHAR(60) NOT NULL PRIMARY KEY,
    Name            VARCHAR(100),
    DataType        VARCHAR(40),
    DataSql         TEXT,
    ClientUseFlag   INTEGER DEFAULT 0
);

CREATE TABLE XTSqlField (
    DataNo              VARCHAR(60) NOT NULL,
    SerialNo            INTEGER NOT NULL,
    SqFieldName         VARCHAR(100),
    SqCFieldName        VARCHAR(100),
    FieldWidth          INTEGER,
    ReadFlag            INTEGER DEFAULT 0,
    VisibleFlag         INTEGER DEFAULT 1,
    FixFlag             INTEGER DEFAULT 0,
    KeyFlag             INTEGER DEFAULT 0,
    CClientName         VARCHAR(100),
    ClientWidth         INTEGER,
    ClientVisibleFlag   INTEGER DEFAULT 1,
    PRIMARY KEY (DataNo, SerialNo)
);

CREATE TABLE XTFCondition (
    ModuleNo        VARCHAR(60) NOT NULL,
    FieldsName      VARCHAR(100) NOT NULL,
    CFieldName      VARCHAR(100),
    DataType        INTEGER,
    TypeValue       INTEGER,
    DemandFlag      INTEGER DEFAULT 0,
    PRIMARY KEY (ModuleNo, FieldsName)
);

-- Only its shape is used: the filter dialog opens it empty.
CREATE TABLE XTFilterTemp (
    FieldsName      VARCHAR(100),
    CFieldName      VARCHAR(100),
    DataType        INTEGER,
    TypeValue       INTEGER,
    Operator        VARCHAR(40),
    OperatorC       VARCHAR(40),
    AndOr           VARCHAR(20),
    CValue1         VARCHAR(200),
    CValue2         VARCHAR(200),
    CValue          VARCHAR(200),
    CValueName      VARCHAR(200)
);

CREATE TABLE XTModuleGroup (
    GroupNo         INTEGER NOT NULL PRIMARY KEY,
    GropName        VARCHAR(100) NOT NULL,
    ParentNo        INTEGER DEFAULT 0,
    AutoCode        VARCHAR(60) NOT NULL UNIQUE,
    VisableFlag     INTEGER DEFAULT 0
);

CREATE TABLE XTModule (
    ModuleId        INTEGER NOT NULL PRIMARY KEY,
    ModuleNo        VARCHAR(60) NOT NULL UNIQUE,
    ModuleName      VARCHAR(100),
    IsMain          INTEGER DEFAULT 0,
    AutoCode        VARCHAR(60)
);

CREATE TABLE XTSysRight (
    RightTypeNo     VARCHAR(20) NOT NULL PRIMARY KEY,
    RightTypeName   VARCHAR(60) NOT NULL,
    AsRightName     VARCHAR(40) NOT NULL UNIQUE,
    SysFlag         INTEGER DEFAULT 0
);

CREATE TABLE XTGroupRight (
    GroupNo         INTEGER NOT NULL,
    RightTypeNo     VARCHAR(20) NOT NULL,
    PRIMARY KEY (GroupNo, RightTypeNo)
);

CREATE TABLE XTTables (
    TableName       VARCHAR(60) NOT NULL PRIMARY KEY,
    TLevel          INTEGER NOT NULL DEFAULT 0,
    TType           INTEGER DEFAULT 0,
    SysDefault      INTEGER DEFAULT 0
);

CREATE TABLE XTUpgrade (
    UpgradeID       INTEGER NOT NULL PRIMARY KEY,
    CurrVersion     VARCHAR(20) NOT NULL UNIQUE,
    UpgradeDate     {datetime},
    Description     VARCHAR(200),
    TableSQL        TEXT,
    ProceViewSQL    TEXT
);

CREATE TABLE XTReport (
    ReportNo        {identity},
    ReportName      VARCHAR(100) NOT NULL,
    ModuleNo        VARCHAR(60) NOT NULL,
    Report          {blob},
    IsDefault       INTEGER DEFAULT 0
);

CREATE INDEX IX_XTReport_ModuleNo ON XTReport (ModuleNo);

CREATE TABLE XTUserLog (
    LogNo           {identity},
    UserNo          VARCHAR(20),
    ActionDate      {datetime},
    Computer        VARCHAR(100),
    ActionContent   TEXT
);
