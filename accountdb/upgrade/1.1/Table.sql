-- From 1.0: the master tables (an account set may hold them already), then the rows they are
-- supplied with.
-- Category trees: ParentNo is '0' at the top; AutoCode is the parent's AutoCode followed by the
-- row's own key, so a category and everything below it share one prefix.
CREATE TABLE IF NOT EXISTS JBGoodsType (
    GoodsTypeNo         VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    GoodsTypeCode       VARCHAR(20) NOT NULL UNIQUE,
    GoodsTypeName       VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBGoodsType_AutoCode ON JBGoodsType (AutoCode);

CREATE TABLE IF NOT EXISTS JBClientType (
    TypeNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    TypeCode            VARCHAR(20) NOT NULL UNIQUE,
    TypeName            VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBClientType_AutoCode ON JBClientType (AutoCode);

CREATE TABLE IF NOT EXISTS JBSupplierType (
    SupplierTypeNo      VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    SupplierTypeCode    VARCHAR(20) NOT NULL UNIQUE,
    SupplierTypeName    VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBSupplierType_AutoCode ON JBSupplierType (AutoCode);

CREATE TABLE IF NOT EXISTS JBDepartMent (
    DepartmentNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    DepartmentCode      VARCHAR(20) NOT NULL UNIQUE,
    DepartmentName      VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBDepartMent_AutoCode ON JBDepartMent (AutoCode);

CREATE TABLE IF NOT EXISTS JBExpenseType (
    TypeNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    TypeCode            VARCHAR(20) NOT NULL UNIQUE,
    TypeName            VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBExpenseType_AutoCode ON JBExpenseType (AutoCode);

-- Accounting subjects; rows with SysFlag 1 come with the account set.
CREATE TABLE IF NOT EXISTS JBAccountObj (
    TypeNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    TypeCode            VARCHAR(20) NOT NULL UNIQUE,
    TypeName            VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBAccountObj_AutoCode ON JBAccountObj (AutoCode);

CREATE TABLE IF NOT EXISTS JBBrand (
    BrandNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    BrandCode           VARCHAR(20) NOT NULL UNIQUE,
    BrandName           VARCHAR(60) NOT NULL,
    ProduceArea         VARCHAR(60),
    ProducerName        VARCHAR(100),
    LegName             VARCHAR(50),
    Email               VARCHAR(100),
    Telephone           VARCHAR(40),
    Fax                 VARCHAR(40),
    Url                 VARCHAR(200),
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- Quantities in the goods' base unit; SmallUnitQty small units per base unit, BigUnitQty base
-- units per big unit.
CREATE TABLE IF NOT EXISTS JBGoods (
    GoodsNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    GoodsCode           VARCHAR(40) NOT NULL UNIQUE,
    GoodsName           VARCHAR(100) NOT NULL,
    GoodsTypeNo         VARCHAR(20) REFERENCES JBGoodsType (GoodsTypeNo),
    BrandNo             VARCHAR(20) REFERENCES JBBrand (BrandNo),
    BarCode             VARCHAR(40) UNIQUE,
    Model               VARCHAR(100),
    Clolor              VARCHAR(60),
    Weight              VARCHAR(40),
    ProduceArea         VARCHAR(60),
    ProduceName         VARCHAR(100),
    BaseUnit            VARCHAR(20),
    SmallUnit           VARCHAR(20),
    SmallUnitQty        DOUBLE PRECISION,
    BigUnit             VARCHAR(20),
    BigUnitQty          DOUBLE PRECISION,
    BRefPrice           DOUBLE PRECISION DEFAULT 0,
    SRefPrice           DOUBLE PRECISION DEFAULT 0,
    MaxBPrice           DOUBLE PRECISION DEFAULT 0,
    MinSPrice           DOUBLE PRECISION DEFAULT 0,
    BPriceLevel1        DOUBLE PRECISION DEFAULT 0,
    BPriceLevel2        DOUBLE PRECISION DEFAULT 0,
    BPriceLevel3        DOUBLE PRECISION DEFAULT 0,
    BPriceLevel4        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel1        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel2        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel3        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel4        DOUBLE PRECISION DEFAULT 0,
    CostPrice           DOUBLE PRECISION DEFAULT 0,
    SUBRefPrice         DOUBLE PRECISION DEFAULT 0,
    SUSRefPrice         DOUBLE PRECISION DEFAULT 0,
    BUBRefPrice         DOUBLE PRECISION DEFAULT 0,
    BUSRefPrice         DOUBLE PRECISION DEFAULT 0,
    MemberPrice         DOUBLE PRECISION DEFAULT 0,
    SUMemberPrice       DOUBLE PRECISION DEFAULT 0,
    BMemberPrice        DOUBLE PRECISION DEFAULT 0,
    LastBuyPrice        DOUBLE PRECISION DEFAULT 0,
    LastBuyDate         {datetime},
    MaxStorage          DOUBLE PRECISION DEFAULT 0,
    MinStorage          DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    NewFlag             INTEGER DEFAULT 0,
    StoreFlag           INTEGER DEFAULT 0,
    DiscountFlag        INTEGER DEFAULT 0,
    CombineFlag         INTEGER DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    Picture             VARCHAR(200),
    SBeginDate          {datetime},
    SEndDate            {datetime},
    SalesQty            DOUBLE PRECISION DEFAULT 0,
    FinishSaleQty       DOUBLE PRECISION DEFAULT 0,
    SalesPrice          DOUBLE PRECISION DEFAULT 0,
    SalesType           INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBGoods_GoodsName ON JBGoods (GoodsName);
CREATE INDEX IF NOT EXISTS IX_JBGoods_GoodsTypeNo ON JBGoods (GoodsTypeNo);

-- Auxiliary barcodes: UnitType 0 base unit, 1 small unit, 2 big unit.
CREATE TABLE IF NOT EXISTS JBGoodsBarCode (
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40) NOT NULL UNIQUE,
    UnitType            INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBGoodsBarCode_GoodsNo ON JBGoodsBarCode (GoodsNo);

-- Kit components: Quantity per kit in the component's base unit, LoseRate in percent.
CREATE TABLE IF NOT EXISTS JBGoodsCombine (
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    CGoodsNo            VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION NOT NULL DEFAULT 0,
    LoseRate            DOUBLE PRECISION DEFAULT 0,
    PRIMARY KEY (GoodsNo, CGoodsNo)
);
CREATE INDEX IF NOT EXISTS IX_JBGoodsCombine_CGoodsNo ON JBGoodsCombine (CGoodsNo);

CREATE TABLE IF NOT EXISTS JBGoodsPicture (
    GoodsNo             VARCHAR(20) NOT NULL PRIMARY KEY REFERENCES JBGoods (GoodsNo),
    Picture             {blob},
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS JBEmployee (
    EmployeeNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    EmployeeCode        VARCHAR(20) NOT NULL UNIQUE,
    EmployeeName        VARCHAR(50) NOT NULL,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    Sex                 VARCHAR(10),
    Diploma             VARCHAR(20),
    Age                 INTEGER,
    BirthDay            {datetime},
    JoinDate            {datetime},
    Telephoe            VARCHAR(40),
    Fax                 VARCHAR(40),
    IdCard              VARCHAR(40),
    Email               VARCHAR(100),
    MobilePhone         VARCHAR(40),
    Duty                VARCHAR(40),
    Wage                DOUBLE PRECISION DEFAULT 0,
    TSRate              DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    CountermanFlag      INTEGER DEFAULT 0,
    StopFlag            INTEGER DEFAULT 0,
    QTEmployeeFlag      INTEGER DEFAULT 0,
    ShopNo              VARCHAR(20),
    ShopTemNo           VARCHAR(20),
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS JBClientLevel (
    ClientLevelNo       VARCHAR(20) NOT NULL PRIMARY KEY,
    LevelCode           VARCHAR(20) NOT NULL UNIQUE,
    LevelName           VARCHAR(50) NOT NULL,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- OperatorRight holds the tokens "P<UserNo>P" of the operators who may see the client; empty
-- means every operator.
CREATE TABLE IF NOT EXISTS JBClient (
    ClientNo            VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientCode          VARCHAR(40) NOT NULL UNIQUE,
    ClientName          VARCHAR(100) NOT NULL,
    TypeNo              VARCHAR(20) REFERENCES JBClientType (TypeNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    ClientLevelNo       VARCHAR(20) REFERENCES JBClientLevel (ClientLevelNo),
    LegMan              VARCHAR(50),
    TelePhone           VARCHAR(40),
    Fax                 VARCHAR(40),
    PostNo              VARCHAR(20),
    Email               VARCHAR(100),
    LinkMan             VARCHAR(50),
    MobilePhone         VARCHAR(40),
    Url                 VARCHAR(200),
    Address             VARCHAR(200),
    SendAddress         VARCHAR(200),
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    NewFlag             INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    SaleCount           INTEGER DEFAULT 0,
    SplusAmount         {money} DEFAULT 0,
    PriceLevel          INTEGER DEFAULT 0,
    AccounType          INTEGER DEFAULT 0,
    SDayMax             INTEGER DEFAULT 0,
    SAmountMax          {money} DEFAULT 0,
    BankNo              VARCHAR(100),
    BankAccount         VARCHAR(60),
    NeedRecive          {money} DEFAULT 0,
    AdvanceAmount       {money} DEFAULT 0,
    InDate              {datetime},
    OperatorRight       TEXT,
    KHSoureceNo         VARCHAR(20),
    KHStatusNo          VARCHAR(20),
    CreditNo            VARCHAR(20),
    ClientKindNo        VARCHAR(20),
    IndustryNo          VARCHAR(20),
    Demand              TEXT,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBClient_ClientName ON JBClient (ClientName);

CREATE TABLE IF NOT EXISTS JBSupplier (
    SupplierNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    SupplierCode        VARCHAR(40) NOT NULL UNIQUE,
    SupplierName        VARCHAR(100) NOT NULL,
    SupplierTypeNo      VARCHAR(20) REFERENCES JBSupplierType (SupplierTypeNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    TelePhone           VARCHAR(40),
    Fax                 VARCHAR(40),
    PostNo              VARCHAR(20),
    Email               VARCHAR(100),
    LinkMan             VARCHAR(50),
    MobilePhone         VARCHAR(40),
    Url                 VARCHAR(200),
    Address             VARCHAR(200),
    SendAddress         VARCHAR(200),
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    BuyAmount           {money} DEFAULT 0,
    BuyCount            INTEGER DEFAULT 0,
    SplusAmount         {money} DEFAULT 0,
    PriceLevel          INTEGER DEFAULT 0,
    AccounType          INTEGER DEFAULT 0,
    PDayMax             INTEGER DEFAULT 0,
    PAmountMax          {money} DEFAULT 0,
    BankNo              VARCHAR(100),
    BankAccount         VARCHAR(60),
    NeedPay             {money} DEFAULT 0,
    AdvanceAmount       {money} DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JBSupplier_SupplierName ON JBSupplier (SupplierName);

CREATE TABLE IF NOT EXISTS JBStore (
    StoreNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    StoreCode           VARCHAR(20) NOT NULL UNIQUE,
    StoreName           VARCHAR(60) NOT NULL,
    Place               VARCHAR(100),
    LAndHeight          VARCHAR(40),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    StopFlag            INTEGER DEFAULT 0,
    Memo                VARCHAR(200),
    MrpFlag             INTEGER DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- Settlement accounts; TypeNo is a subject directly below "货币资金".
CREATE TABLE IF NOT EXISTS JBAccountDetail (
    AccSubjectNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    AccSubjectCode      VARCHAR(20) NOT NULL UNIQUE,
    AccSubjectName      VARCHAR(60) NOT NULL,
    BankNo              VARCHAR(60),
    TypeNo              VARCHAR(20) NOT NULL REFERENCES JBAccountObj (TypeNo),
    BeginAmount         {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS JBExpense (
    ExpenseNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ExpenseCode         VARCHAR(20) NOT NULL UNIQUE,
    ExpenseName         VARCHAR(60) NOT NULL,
    TypeNo              VARCHAR(20) NOT NULL REFERENCES JBExpenseType (TypeNo),
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- Types of other receipts (InOutFlag 0) and issues (1); the key is the highest plus one.
CREATE TABLE IF NOT EXISTS JBSTInOutType (
    STInOutTypeNo       INTEGER NOT NULL PRIMARY KEY,
    Name                VARCHAR(60) NOT NULL,
    InOutFlag           INTEGER NOT NULL DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0
);

-- Stock per warehouse and goods item, in the goods' base unit.
CREATE TABLE IF NOT EXISTS CKCurrStore (
    StoreNo             VARCHAR(20) NOT NULL REFERENCES JBStore (StoreNo),
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION NOT NULL DEFAULT 0,
    OccupyQty           DOUBLE PRECISION DEFAULT 0,
    LoseQty             DOUBLE PRECISION DEFAULT 0,
    CostPrice           DOUBLE PRECISION DEFAULT 0,
    Amount              {money} DEFAULT 0,
    PRIMARY KEY (StoreNo, GoodsNo)
);
CREATE INDEX IF NOT EXISTS IX_CKCurrStore_GoodsNo ON CKCurrStore (GoodsNo);
GO
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000001', '0', '001', '资产类', '00000001', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000001' OR TypeCode = '001');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000002', '00000001', '002', '流动资产', '0000000100000002', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000002' OR TypeCode = '002');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000003', '00000002', '003', '货币资金', '000000010000000200000003', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000003' OR TypeCode = '003');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000004', '00000003', '004', '现金', '00000001000000020000000300000004', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000004' OR TypeCode = '004');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000005', '00000003', '005', '银行存款', '00000001000000020000000300000005', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000005' OR TypeCode = '005');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000006', '00000002', '006', '应收款', '000000010000000200000006', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000006' OR TypeCode = '006');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000007', '00000002', '007', '预付款', '000000010000000200000007', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000007' OR TypeCode = '007');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000008', '00000001', '008', '固定资产', '0000000100000008', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000008' OR TypeCode = '008');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000009', '0', '009', '负债类', '00000009', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000009' OR TypeCode = '009');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000010', '0', '010', '权益类', '00000010', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000010' OR TypeCode = '010');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000011', '0', '011', '收入类', '00000011', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000011' OR TypeCode = '011');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000012', '00000011', '012', '主营业收入', '0000001100000012', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000012' OR TypeCode = '012');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000013', '00000011', '013', '营业外收入', '0000001100000013', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000013' OR TypeCode = '013');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000014', '00000011', '014', '其他收入', '0000001100000014', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000014' OR TypeCode = '014');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000015', '0', '015', '支出类', '00000015', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000015' OR TypeCode = '015');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000016', '00000015', '016', '主营业成本', '0000001500000016', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000016' OR TypeCode = '016');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000017', '00000015', '017', '费用支出', '0000001500000017', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000017' OR TypeCode = '017');
INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode, Memo, SysFlag)
SELECT '00000018', '00000015', '018', '其他支出', '0000001500000018', NULL, 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountObj WHERE TypeNo = '00000018' OR TypeCode = '018');
INSERT INTO JBExpenseType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode)
SELECT '00000001', '0', '001', '收入类', '00000001'
WHERE NOT EXISTS (SELECT 1 FROM JBExpenseType WHERE TypeNo = '00000001' OR TypeCode = '001');
INSERT INTO JBExpenseType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode)
SELECT '00000002', '0', '002', '支出类', '00000002'
WHERE NOT EXISTS (SELECT 1 FROM JBExpenseType WHERE TypeNo = '00000002' OR TypeCode = '002');
INSERT INTO JBExpenseType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode)
SELECT '00000003', '00000002', '003', '对方垫付', '0000000200000003'
WHERE NOT EXISTS (SELECT 1 FROM JBExpenseType WHERE TypeNo = '00000003' OR TypeCode = '003');
INSERT INTO JBExpenseType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode)
SELECT '00000004', '00000002', '004', '我方垫付', '0000000200000004'
WHERE NOT EXISTS (SELECT 1 FROM JBExpenseType WHERE TypeNo = '00000004' OR TypeCode = '004');
INSERT INTO JBExpenseType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode)
SELECT '00000005', '00000002', '005', '自营费用', '0000000200000005'
WHERE NOT EXISTS (SELECT 1 FROM JBExpenseType WHERE TypeNo = '00000005' OR TypeCode = '005');
INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, SysFlag)
SELECT '00000001', '001', '现金', '00000004', 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountDetail WHERE AccSubjectNo = '00000001' OR AccSubjectCode = '001');
INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, SysFlag)
SELECT '00000002', '002', '工商银行', '00000005', 0
WHERE NOT EXISTS (SELECT 1 FROM JBAccountDetail WHERE AccSubjectNo = '00000002' OR AccSubjectCode = '002');
INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, SysFlag)
SELECT '00000003', '003', '零售账户', '00000004', 1
WHERE NOT EXISTS (SELECT 1 FROM JBAccountDetail WHERE AccSubjectNo = '00000003' OR AccSubjectCode = '003');
INSERT INTO JBSTInOutType (STInOutTypeNo, Name, InOutFlag, SysFlag)
SELECT 1, '其他入库', 0, 1
WHERE NOT EXISTS (SELECT 1 FROM JBSTInOutType WHERE STInOutTypeNo = 1);
INSERT INTO JBSTInOutType (STInOutTypeNo, Name, InOutFlag, SysFlag)
SELECT 2, '其他出库', 1, 1
WHERE NOT EXISTS (SELECT 1 FROM JBSTInOutType WHERE STInOutTypeNo = 2);
